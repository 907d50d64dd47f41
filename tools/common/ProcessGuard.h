#pragma once

// Our own programs hold passwords in memory: a crash must not write them to a
// core file. Turns core dumps off for this process (limit 0 and, outside
// leak-checking builds, not dumpable). Only for the programs' own processes:
// the module never changes the process state of the host that loads it.
void disableCoreDumps();
