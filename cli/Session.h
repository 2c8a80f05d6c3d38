// What every command of kelvane-cli shares: the link set up from the command line, connecting to the unit
// as the window does (open, smart-mode check, identification), and ending the connection.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>

#include "cli/CommandLine.h"
#include "ups/Drivers.h"
#include "ups/UpsLink.h"
#include "worker/Journal.h"

namespace kelvane::cli {

struct Session {
    UpsLink& Link;
    const CommandLine& Line;
    std::ostream& Out;
    std::ostream& Err;
    std::function<double()> NowMs;
    // The signal that asked the program to end (SIGINT, SIGTERM), 0 while none came; empty: none comes.
    std::function<int()> StopSignal;
    // For --journal: the unit as Connect found it, and how the command's change ended (Ended stays
    // empty for a command that changes nothing).
    std::optional<JournalEntry> Connected = {};
    JournalEntry Outcome = {};

    // Opens the port, checks smart mode, identifies the unit and checks that it still answers. Returns
    // kExitSuccess, or the status to end with after the reason has gone to Err; the port is closed then.
    int Connect();

    // Sends the closing command "R" as the last thing the unit receives, then closes the port.
    int Finish();

    // Reports a unit that stopped answering (or a device that went away), closes the port without the
    // closing command, and gives the status for it.
    int LinkLost(const std::string& where);

    // Whether to end at the next step boundary: a stop signal came, or the output has nobody reading it
    // any more (a closed pipe). Once true, the command counts as stopped.
    bool StopRequested();
    // For the loops: OnStep left empty, StopRequested as above.
    LoopHooks Hooks();
    // Ends a stopped command: "R" when the unit answered last, the port closed, and StoppedStatus().
    int EndStopped();
    bool Stopped() const { return StopSeen; }
    // 128 + the signal's number (130 for SIGINT, 143 for SIGTERM); for a closed output 141, as SIGPIPE.
    int StoppedStatus() const;

    // Kept by StopRequested (public only so that a Session stays a plain aggregate).
    bool StopSeen = false;
    int SignalSeen = 0;
};

}  // namespace kelvane::cli
