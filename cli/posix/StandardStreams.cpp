#include "cli/StandardStreams.h"

#include <unistd.h>

#include <csignal>

#include "cli/ExitStatus.h"
#include "serial/SerialPorts.h"

namespace kelvane::cli {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    if (stopSignal != 0) {
        serial::ReleaseHeldPortNow();
        ::_exit(kExitSignalBase + signal);
    }
    stopSignal = signal;
}

}  // namespace

void PrepareStandardStreams() {
    // A reader of the output that goes away (| head) must not end the tool before the unit got its "R":
    // the failed write is seen instead, and the command stops as on Ctrl-C.
    std::signal(SIGPIPE, SIG_IGN);
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignalSeen() {
    return static_cast<int>(stopSignal);
}

}  // namespace kelvane::cli
