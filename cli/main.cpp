// kelvane-cli: identify and poll a unit on a serial port without the window.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/StandardStreams.h"
#include "serial/SerialPorts.h"

int main(int argc, char** argv) {
    kelvane::cli::PrepareStandardStreams();
    kelvane::cli::CatchStopSignals();
    kelvane::cli::CliEnvironment environment;
    environment.Opener = kelvane::serial::SystemLineOpener();
    environment.StopSignal = [] { return kelvane::cli::StopSignalSeen(); };
    return kelvane::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                                environment);
}
