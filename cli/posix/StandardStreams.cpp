#include "cli/StandardStreams.h"

#include <csignal>

namespace kelvane::cli {

void PrepareStandardStreams() {
    // A reader of the output that goes away (| head) must not end the tool before the unit got its "R".
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace kelvane::cli
