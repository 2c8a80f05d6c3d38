// What the tool needs from the system before anything is written, and how it learns that it is asked
// to stop; one body a platform.
#pragma once

namespace kelvane::cli {

void PrepareStandardStreams();

// The first interrupt (Ctrl-C, or a termination request) asks the command to stop at its next step, so
// the unit still gets its "R" and the port is released in order; a second one ends the program at once.
void CatchStopSignals();

// The signal number of the first stop request, 0 while none came.
int StopSignalSeen();

}  // namespace kelvane::cli
