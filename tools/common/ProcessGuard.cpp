#include "ProcessGuard.h"

#ifdef _WIN32
// Windows writes no core file of its own accord (a crash dump needs the
// error reporting service set up for it), so there is nothing to turn off.
void disableCoreDumps() {}
#else
#include <sys/prctl.h>
#include <sys/resource.h>

void disableCoreDumps()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
#if !defined(__SANITIZE_ADDRESS__)
    // Also covers a core_pattern pipe that ignores the limit, and keeps other
    // processes of the same user from reading our memory. The leak checker
    // needs the process dumpable to inspect its threads, so sanitizer builds
    // keep the limit only.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}
#endif

#include <atomic>
#include <csignal>

namespace {

void (*stopCleanUp)() = nullptr;
std::atomic<bool> interrupted{false};

void endAsSignalled(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onStop(int signal)
{
    if (stopCleanUp)
        stopCleanUp();
    endAsSignalled(signal);
}

extern "C" void onInterrupt(int signal)
{
    if (interrupted.exchange(true))
        endAsSignalled(signal);
}

} // namespace

void cleanUpOnStop(void (*cleanUp)())
{
    stopCleanUp = cleanUp;
    std::signal(SIGINT, onStop);
    std::signal(SIGTERM, onStop);
#ifdef SIGHUP
    std::signal(SIGHUP, onStop);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void runStopCleanUp()
{
    if (stopCleanUp)
        stopCleanUp();
}

void catchInterrupt()
{
    interrupted = false;
    std::signal(SIGINT, onInterrupt);
}

bool interruptRequested()
{
    return interrupted.load();
}
