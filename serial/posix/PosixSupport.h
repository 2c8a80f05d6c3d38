// Small helpers the POSIX backends share; internal to serial/posix.
#pragma once

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>

#include <time.h>

namespace kelvane::serial::posix {

inline std::string SystemReason(int err) {
    return std::strerror(err);
}

// Milliseconds for poll() until the deadline: rounded up, so a wake-up never comes before it, and 0 once
// it has passed.
inline int WaitMsUntil(std::chrono::steady_clock::time_point deadline,
                       std::chrono::steady_clock::time_point now) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// The time left until the deadline as poll's timespec, to the nanosecond: a paced server that rounds
// every wait up to a whole millisecond delivers each byte up to a millisecond late. Zero once passed.
inline timespec TimeUntil(std::chrono::steady_clock::time_point deadline,
                          std::chrono::steady_clock::time_point now) {
    const auto left = std::max(std::chrono::nanoseconds::zero(),
                               std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now));
    timespec span{};
    span.tv_sec = static_cast<time_t>(left.count() / 1000000000);
    span.tv_nsec = static_cast<long>(left.count() % 1000000000);
    return span;
}

}  // namespace kelvane::serial::posix
