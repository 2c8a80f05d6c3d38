// The programming-mode loops and the EEPROM walk against a unit whose answers the input spoils: every
// loop must end, within its step limit, by a rule it names, and must not send a byte when it refuses.
// Against a unit that answered everything as sent, a reached target is really the unit's value and the
// EEPROM image is the unit's own.
#include <algorithm>
#include <string>

#include "fuzz/FuzzedUnit.h"
#include "ups/Drivers.h"

namespace {

using namespace kelvane;
using fuzz::Require;

std::string Target(FuzzedDataProvider& input) {
    // Mostly a code a loop can take, now and then any text, so the refusals are reached too.
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) return input.ConsumeRandomLengthString(4);
    static constexpr char kHex[] = "0123456789ABCDEFabcdef";
    std::string code(input.ConsumeIntegralInRange<std::size_t>(1, 2), '0');
    for (char& c : code) c = kHex[input.ConsumeIntegralInRange<std::size_t>(0, sizeof kHex - 2)];
    return code;
}

std::string Reference(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) return input.ConsumeRandomLengthString(8);
    return std::to_string(input.ConsumeIntegralInRange<int>(0, 2600) / 10.0).substr(0, 5);
}

void CheckEnd(const LoopResult& result, int limit, bool stopAsked, std::size_t sent) {
    Require(result.Steps >= 0 && result.Steps <= limit);
    Require(result.Ended != LoopEnd::Stopped || stopAsked);
    Require(result.Ended != LoopEnd::Limit || result.Steps == limit);
    Require(result.Ended != LoopEnd::Refused || sent == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first byte tells how much of the rest is the plan (unit, loops, targets, stops); what follows
    // the plan spoils the answers. Kept apart, a change to one does not shift the other.
    if (size == 0) return 0;
    const std::size_t planSize = std::min<std::size_t>(size - 1, 2u * data[0]);
    FuzzedDataProvider input(data + 1, planSize);
    FuzzedDataProvider noise(data + 1 + planSize, size - 1 - planSize);
    const std::unique_ptr<sim::SimUnit> unit = fuzz::PickUnit(input);
    const int muteAfter = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(0, 4000) : -1;
    unit->SetMuteAfter(muteAfter);
    unit->SetJumpAt(input.ConsumeIntegralInRange<int>(0, 40));
    fuzz::NoSleep sleeper;
    fuzz::FuzzedUnitLine* line = nullptr;
    UpsLink link(
        [&](const std::string&, std::string*) {
            auto opened = std::make_unique<fuzz::FuzzedUnitLine>(*unit, noise, 6000);
            line = opened.get();
            return opened;
        },
        &sleeper);
    link.EarlyCompletion = input.ConsumeBool();
    Require(link.OpenPort("COM1"));
    if (link.CheckSmartMode()) link.Identify();

    while (input.remaining_bytes() > 0) {
        // A stop arrives at a chosen question, or never; once asked for it holds.
        const int stopAt = input.ConsumeIntegralInRange<int>(-1, 300);
        int asked = 0;
        bool stopAsked = false;
        LoopHooks hooks;
        hooks.StopRequested = [&] {
            if (stopAt >= 0 && asked++ >= stopAt) stopAsked = true;
            return stopAsked;
        };
        int reported = 0;
        hooks.OnStep = [&](int step, std::string_view) { Require(step == ++reported); };

        const std::size_t sentBefore = line->Written();
        const bool faithful = !line->Spoiled() && muteAfter < 0;
        auto sent = [&] { return line->Written() - sentBefore; };
        switch (input.ConsumeIntegralInRange<int>(0, 5)) {
            case 0: {
                const auto constant = static_cast<Constant>(input.ConsumeIntegralInRange<int>(0, 8));
                const std::string target = Target(input);
                const LoopResult result = DriveConstant(link, constant, target, hooks);
                CheckEnd(result, kConstantStepLimit, stopAsked, sent());
                if (result.Ended == LoopEnd::Reached) Require(ConstantText(link, constant) == *HexTarget(target));
                break;
            }
            case 1: {
                const LoopResult result = DriveModelCode(link, Target(input), hooks);
                CheckEnd(result, kModelCodeStepLimit, stopAsked, sent());
                break;
            }
            case 2: {
                const std::string target = Target(input);
                const LoopResult result = DriveModelCode2nd(link, target, hooks);
                CheckEnd(result, kModelCodeStepLimit, stopAsked, sent());
                if (result.Ended == LoopEnd::Reached) Require(link.ModelCode2ndText == *HexTarget(target));
                break;
            }
            case 3: {
                const auto calibration = static_cast<Calibration>(input.ConsumeIntegralInRange<int>(0, 2));
                const LoopResult result = DriveCalibration(link, calibration, Reference(input), hooks);
                CheckEnd(result, kCalibrationStepLimit, stopAsked, sent());
                break;
            }
            case 4: {
                const auto setting = static_cast<Setting>(input.ConsumeIntegralInRange<int>(0, 9));
                const std::string wanted = input.ConsumeBool() ? "OFF" : input.ConsumeRandomLengthString(6);
                const LoopResult result = CycleUntil(link, setting, wanted, hooks);
                CheckEnd(result, kCycleSearchLimit, stopAsked, sent());
                if (result.Ended == LoopEnd::Reached) Require(SettingText(link, setting) == wanted);
                break;
            }
            default: {
                const std::size_t offset = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(0, 256)
                                                               : input.ConsumeIntegral<std::size_t>();
                const LoopResult result = ReadEeprom(link, offset, hooks);
                CheckEnd(result, 255, stopAsked, sent());
                // A walk that heard every answer as the unit sent it holds the unit's EEPROM, but for the
                // start byte, which the walk never reads.
                if (result.Ended == LoopEnd::Reached && result.Steps == 255 && faithful && !line->Spoiled()) {
                    const auto eeprom = unit->Eeprom();
                    const sim::Item* begin = unit->Find('#');
                    if (begin != nullptr && begin->Kind == sim::ItemKind::EepromStart) {
                        for (std::size_t i = 0; i < 256; ++i) {
                            if (i != begin->Byte) Require(link.EepromImage[offset + i] == eeprom[i]);
                        }
                    }
                }
                break;
            }
        }
        if (link.LinkFailed()) break;
    }
    link.SendCloseCommand();
    link.ClosePort();
    return 0;
}
