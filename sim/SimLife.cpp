/*
 * Turns a quiet simulated unit's fixed answers into live ones. Every public call locks and first
 * runs Advance, which replays the clock time since the last call in one-second steps: the readings
 * drift, the battery deficit drains or recharges, and scheduled outages begin and end. Shape then
 * rewrites a numeric answer in its original width and decimals, or rewrites the hex status flags.
 * Fail and Return append alert characters, which TakeAlerts hands out once.
 */
#include "sim/SimLife.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvane::sim {

namespace {

// The command bytes whose answers Shape rewrites; every other command falls to its default and
// passes unchanged.
constexpr uint8_t InputVoltage = 'L';
constexpr uint8_t OutputVoltage = 'O';
constexpr uint8_t LoadPercent = 'P';
constexpr uint8_t BatteryVoltage = 'B';
constexpr uint8_t BatteryCharge = 'f';
constexpr uint8_t RunTime = 'j';
constexpr uint8_t Temperature = 'C';
constexpr uint8_t Frequency = 'F';
constexpr uint8_t StatusFlags = 'Q';

constexpr uint8_t FlagOnLine = 0x08;
constexpr uint8_t FlagOnBattery = 0x10;
constexpr uint8_t FlagBatteryLow = 0x40;

constexpr double DrainPerSecond = 0.8;  // per cent of charge on battery
constexpr double RechargePerSecond = 0.25;
// Charge never falls more than 95 points. The low-battery flag is set once the deficit passes 100
// - LowCharge = 75.
constexpr double DeepestDeficit = 95;
constexpr double LowCharge = 25;
// A clock that jumps (a suspended machine) is not worth replaying second by second.
constexpr double LongestCatchUp = 3600;

// A number as the unit writes it: digits with an optional point, then whatever follows (the colon of
// the run time). Written back in the same width and number of decimals.
struct Number {
    double Value = 0;
    int Decimals = 0;
    std::size_t Width = 0;
    std::string Tail;
};

// Reads leading digits with at most one point. For example, "012.5:" gives Value 12.5, Decimals 1,
// Width 5 and Tail ":". It returns false when no digit comes first, so "NA" stays as it is.
bool ParseNumber(const std::string& text, Number& number) {
    std::size_t end = 0;
    bool point = false;
    bool digits = false;
    while (end < text.size()) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (point) ++number.Decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++end;
    }
    if (!digits) return false;
    number.Value = std::strtod(text.substr(0, end).c_str(), nullptr);
    number.Width = end;
    number.Tail = text.substr(end);
    return true;
}

// Zero-pads to the original width, so with Width 5 and Decimals 1 the value 9.26 becomes "009.3";
// a negative value is written as 0.
std::string Format(const Number& shape, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*.*f", static_cast<int>(shape.Width), shape.Decimals,
                  std::max(0.0, value));
    return buffer + shape.Tail;
}

}  // namespace

SimLife::Clock SimLife::SteadyClock() {
    return [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}

SimLife::SimLife(LifeSettings settings, Clock clock)
    : settings_(settings), clock_(std::move(clock)), random_(settings.Seed) {
    // The first scheduled outage falls one period after construction; Advance ignores the schedule
    // when the period is 0.
    last_ = clock_();
    nextOutage_ = last_ + settings_.OutageEverySeconds;
    // How fast and how far each reading wanders from what the quiet unit measures.
    wander_[InputVoltage] = {0, 0.6, 4.0};
    wander_[OutputVoltage] = {0, 0.2, 1.0};
    wander_[LoadPercent] = {0, 0.8, 6.0};
    wander_[Temperature] = {0, 0.1, 2.0};
    wander_[Frequency] = {0, 0.02, 0.1};
    wander_[BatteryVoltage] = {0, 0.01, 0.1};
}

double SimLife::Jitter(double size) {
    return std::uniform_real_distribution<double>(-size, size)(random_);
}

void SimLife::Advance() {
    const double now = clock_();
    // A jump is capped and replay starts that far back, so after two hours only the last hour is
    // simulated.
    double elapsed = std::min(now - last_, LongestCatchUp);
    double at = now - elapsed;
    last_ = now;
    // The last step may be shorter: an elapsed time of 2.5 gives steps of 1, 1 and 0.5. If the
    // clock went backwards, no step runs.
    for (; elapsed > 0; elapsed -= 1, at += 1) {
        const double seconds = std::min(elapsed, 1.0);
        for (auto& [command, wander] : wander_) {
            wander.Value += Jitter(wander.Step * seconds);
            // Each second the drift shrinks by 2% towards 0 and is clamped to plus or minus Limit,
            // so it stays bounded.
            wander.Value = std::clamp(wander.Value * (1 - 0.02 * seconds), -wander.Limit, wander.Limit);
        }
        if (onBattery_) {
            deficit_ = std::min(DeepestDeficit, deficit_ + DrainPerSecond * seconds);
        } else {
            deficit_ = std::max(0.0, deficit_ - RechargePerSecond * seconds);
        }
        const double moment = at + seconds;
        // Endings are checked before starts, so an outage that ends just as the next one is due is
        // followed by the new one in the same step.
        if (onBattery_ && outageEnds_ >= 0 && moment >= outageEnds_) Return();
        if (settings_.OutageEverySeconds > 0 && moment >= nextOutage_) {
            // A due outage is skipped while already on battery, but the schedule still moves on.
            // The end is counted from the scheduled start, not from the step that noticed it.
            if (!onBattery_) Fail(nextOutage_ + settings_.OutageSeconds);
            nextOutage_ += settings_.OutageEverySeconds;
        }
    }
}

void SimLife::Fail(double until) {
    onBattery_ = true;
    outageEnds_ = until;
    alerts_ += '!';
}

void SimLife::Return() {
    onBattery_ = false;
    outageEnds_ = -1;
    alerts_ += '$';
}

std::string SimLife::Shape(uint8_t command, const std::string& answer) {
    std::lock_guard lock(mutex_);
    Advance();
    if (command == StatusFlags) {
        unsigned flags = 0;
        // Answers shorter than two characters or not starting with hex pass unchanged; only the
        // first two characters are replaced.
        if (answer.size() < 2 || std::sscanf(answer.c_str(), "%2X", &flags) != 1) return answer;
        if (onBattery_) flags = (flags & ~FlagOnLine) | FlagOnBattery;
        if (deficit_ > 100 - LowCharge) flags |= FlagBatteryLow;
        char text[3];
        std::snprintf(text, sizeof text, "%02X", flags & 0xFF);
        return text + answer.substr(2);
    }
    Number number;
    if (!ParseNumber(answer, number)) return answer;
    const auto wander = wander_.find(command);
    const double drift = wander != wander_.end() ? wander->second.Value : 0;
    switch (command) {
        case InputVoltage:
            // Input reads 0 on battery, and its drift keeps running underneath.
            return Format(number, onBattery_ ? 0 : number.Value + drift + Jitter(0.4));
        case OutputVoltage:
            return Format(number, number.Value + drift + Jitter(0.3));
        case LoadPercent:
            return Format(number, number.Value + drift + Jitter(0.5));
        case Temperature:
            return Format(number, number.Value + drift + Jitter(0.05));
        case Frequency:
            // On battery the unit makes its own output frequency, steady at the nominal value.
            return Format(number, onBattery_ ? number.Value : number.Value + drift + Jitter(0.02));
        case BatteryVoltage: {
            // The battery voltage sags by 6% plus 0.1% per point of deficit: a deficit of 40
            // scales it by 0.90.
            const double sag = onBattery_ ? 0.06 + 0.001 * deficit_ : 0;
            return Format(number, number.Value * (1 - sag) + drift + Jitter(0.01));
        }
        case BatteryCharge:
            return Format(number, number.Value - deficit_);
        case RunTime:
            // Run time falls with the remaining charge and is floored: 30 at a deficit of 25 gives
            // floor(22.5) = 22.
            return Format(number, std::floor(number.Value * std::max(0.0, 1 - deficit_ / 100)));
        default:
            return answer;
    }
}

std::string SimLife::TakeAlerts() {
    std::lock_guard lock(mutex_);
    Advance();
    std::string alerts;
    // The swap empties alerts_, so each character is returned by only one call.
    alerts.swap(alerts_);
    return alerts;
}

void SimLife::StartLineFailure() {
    std::lock_guard lock(mutex_);
    Advance();
    // Clearing outageEnds_ also covers a scheduled outage already running, which now lasts until
    // EndLineFailure.
    if (!onBattery_) Fail(-1);
    outageEnds_ = -1;
}

void SimLife::EndLineFailure() {
    std::lock_guard lock(mutex_);
    Advance();
    // Only a unit on battery returns, so a '$' always follows an earlier '!'.
    if (onBattery_) Return();
}

bool SimLife::OnBattery() const {
    std::lock_guard lock(mutex_);
    return onBattery_;
}

}  // namespace kelvane::sim
