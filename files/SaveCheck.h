// Whether a file can be saved at a place, known before the work that produces its bytes begins (a
// minutes-long read from the unit should not end in "cannot write").
#pragma once

#include <filesystem>
#include <string>

namespace kelvane {

// Why the file could not be saved at target, as "<path>: <system's reason>"; empty when it can be: the
// folder takes a new file, or the file is there and may be written (WriteFileWhole then writes it in
// place).
std::string WhyNotSavable(const std::filesystem::path& target);

}  // namespace kelvane
