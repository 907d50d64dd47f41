#pragma once

// Our own programs hold passwords in memory: a crash must not write them to a
// core file. Turns core dumps off for this process (limit 0 and, outside
// leak-checking builds, not dumpable). Only for the programs' own processes:
// the module never changes the process state of the host that loads it.
void disableCoreDumps();

// A stop signal (SIGINT, SIGTERM, SIGHUP) runs `cleanUp`, which may only do
// async-signal-safe work (unlink, rmdir), then ends the process as the
// signal would have. SIGXFSZ is ignored: a write past a file-size limit
// (ulimit -f) then fails with a message instead of killing the program.
void cleanUpOnStop(void (*cleanUp)());

// The clean-up cleanUpOnStop was given, run now (for an end that is no
// signal, such as a lack of memory where no destructor can run).
void runStopCleanUp();

// From now on the first Ctrl+C (SIGINT) only marks interruptRequested(), for
// a program that ends the work at hand with a message; a second one ends
// the process as usual.
void catchInterrupt();
bool interruptRequested();
