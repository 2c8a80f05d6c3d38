/*
 * Builds the feedback tone's samples: a sine at half of full 16-bit scale, ramped linearly up from
 * silence and back down to it.
 */
#include "ui/SystemTone.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kelvane {

SystemTone::SystemTone(Sleeper& waits, std::string device) : Waits(waits), Device(std::move(device)) {}

std::vector<std::int16_t> SystemTone::Samples(std::uint32_t sampleRate, std::uint32_t frequencyHz,
                                              std::uint32_t durationMs) {
    const std::size_t count = static_cast<std::size_t>(sampleRate) * durationMs / 1000;
    // At 48000 Hz and 100 ms there are 4800 samples and the fade is min(240, 2400) = 240, so each
    // ramp lasts 5 ms. Capping it at half the count keeps the two ramps from overlapping.
    const std::size_t fade = std::min<std::size_t>(sampleRate / 200, count / 2);  // 5 ms
    constexpr double amplitude = 0.5 * 32767.0;
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        double envelope = 1.0;
        if (fade > 0) {
            if (i < fade) envelope = static_cast<double>(i) / static_cast<double>(fade);
            // Counted from the end, so the last sample's envelope is exactly zero.
            if (count - 1 - i < fade)
                envelope = static_cast<double>(count - 1 - i) / static_cast<double>(fade);
        }
        const double phase =
            2.0 * std::numbers::pi * frequencyHz * static_cast<double>(i) / static_cast<double>(sampleRate);
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * envelope * std::sin(phase)));
    }
    return samples;
}

}  // namespace kelvane
