#include "cli/StandardStreams.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "cli/ExitStatus.h"

namespace kelvane::cli {
namespace {

volatile LONG stopSignal = 0;

// Runs on a thread of its own that the console starts; the port's handle goes with the process.
BOOL WINAPI OnConsoleControl(DWORD event) {
    const LONG signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    if (InterlockedCompareExchange(&stopSignal, signal, 0) != 0) ExitProcess(kExitSignalBase + signal);
    return TRUE;
}

}  // namespace

void PrepareStandardStreams() {
    // Texts from the unit and the system's messages are written as UTF-8; a console shows them so.
    SetConsoleOutputCP(CP_UTF8);
}

void CatchStopSignals() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

int StopSignalSeen() {
    return static_cast<int>(InterlockedCompareExchange(&stopSignal, 0, 0));
}

}  // namespace kelvane::cli
