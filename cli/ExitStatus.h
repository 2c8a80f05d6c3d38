// The exit statuses of kelvane-cli; --help lists them for the user.
#pragma once

namespace kelvane::cli {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitUsage = 1,        // the command line is wrong
    kExitOpenFailed = 2,   // the port cannot be opened
    kExitNoSmartMode = 3,  // nothing on the port answers the smart-mode check
    kExitLinkLost = 4,     // identification failed, or the unit stopped answering during a command
    kExitNotReached = 5,   // a programming-mode loop ended without its target, or the unit has no such value
    kExitFileFailed = 6,   // an output file could not be written
    // Stopped by a signal at a step boundary: 128 + its number (130 SIGINT, 143 SIGTERM); 141 when the
    // output was closed (a pipe whose reader went away), as a shell reports SIGPIPE.
    kExitSignalBase = 128,
    // The output was closed (a pipe whose reader went away): 128 + 13, as a shell reports SIGPIPE, a
    // number Windows does not define.
    kExitOutputClosed = 141,
};

}  // namespace kelvane::cli
