// kelvane-cli: identify and poll a unit on a serial port without the window.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/ExitStatus.h"
#include "serial/SerialPorts.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

// The first SIGINT or SIGTERM asks the command to stop at its next step, so the unit still gets its "R"
// and the port is released in order; a second one ends the program at once.
extern "C" void OnStopSignal(int signal) {
    if (stopSignal != 0) {
        kelvane::serial::ReleaseHeldPortNow();
        ::_exit(kelvane::cli::kExitSignalBase + signal);
    }
    stopSignal = signal;
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // A reader of the output that goes away (| head) must not end the tool before the unit got its "R":
    // the failed write is seen instead, and the command stops as on Ctrl-C.
    std::signal(SIGPIPE, SIG_IGN);
    CatchStopSignals();
    kelvane::cli::CliEnvironment environment;
    environment.Opener = kelvane::serial::SystemLineOpener();
    environment.StopSignal = [] { return static_cast<int>(stopSignal); };
    return kelvane::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                                environment);
}
