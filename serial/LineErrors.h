// Messages every serial backend gives for the same failure, so callers and tests see one text.
#pragma once

namespace kelvane::serial {

// The message a read or write gives when the device went away under it.
inline constexpr const char* kDeviceRemoved = "device unexpectedly removed";

}  // namespace kelvane::serial
