// What the tool's standard streams need from the system before anything is written; one body a platform.
#pragma once

namespace kelvane::cli {

void PrepareStandardStreams();

}  // namespace kelvane::cli
