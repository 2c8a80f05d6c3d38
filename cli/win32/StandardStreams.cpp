#include "cli/StandardStreams.h"

#include <windows.h>

namespace kelvane::cli {

void PrepareStandardStreams() {
    // Texts from the unit and the system's messages are written as UTF-8; a console shows them so.
    SetConsoleOutputCP(CP_UTF8);
}

}  // namespace kelvane::cli
