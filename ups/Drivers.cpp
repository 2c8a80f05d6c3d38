/*
 * Runs programming-mode changes on a UpsLink and reports how each one ended. A driver first checks
 * the request against the capability table (CheckChange, UnitKeeps) or the link's family, and
 * returns a result before it writes any byte. Small tables (EntryOf) map each Constant or Setting
 * to the UpsLink member function that steps it and the member that holds its text. The constant
 * and calibration drivers fill a Stepper and share RunSteps. The model-code drivers and CycleUntil
 * run their own loops and keep a set of values already seen, so a list that comes round again ends
 * the loop. All loops test StopRequested before each step and pass each intermediate value to
 * OnStep.
 */
#include "ups/Drivers.h"

#include <algorithm>
#include <set>

#include "ups/AnswerConversions.h"

namespace kelvane {
namespace {

// Control-key codes as bytes: Ctrl-B is 0x02 and Ctrl-D is 0x04.
constexpr uint8_t kCtrlB = 0x02;
constexpr uint8_t kCtrlD = 0x04;

// An unset StopRequested counts as "no stop", so a default LoopHooks never ends a loop early.
bool StopAsked(const LoopHooks& hooks) {
    return hooks.StopRequested && hooks.StopRequested();
}

void Report(const LoopHooks& hooks, int step, std::string_view value) {
    if (hooks.OnStep) hooks.OnStep(step, value);
}

// Both the length and ParseHexByte must pass, so a one-digit answer fails on its length alone.
bool IsHexCode(std::string_view text) {
    return text.size() == 2 && ParseHexByte(text).has_value();
}

bool Identified(const UpsLink& link) {
    return link.Family != FamilyUnidentified;
}

// How one loop steps and what ends it. The loop itself is the same for every value:
//   before each step: a stop request ends it (Stopped), so does the step limit (Limit);
//   the step reports completion: Reached or Missed as `completed` decides, NoAnswer when the value
//     is unusable;
//   otherwise the value is shown, and an unusable value ends it (NoAnswer).
struct Stepper {
    // The most steps the loop may send; it is tested before each step, so at most Limit steps are
    // sent.
    int Limit = 0;
    // Sends one step and returns true when the link reports that the value has come to its end.
    std::function<bool()> Step;
    std::function<std::string()> Value;
    std::function<bool(std::string_view)> Usable;
    // Chooses Reached or Missed for a completed step whose value is usable.
    std::function<LoopEnd(std::string_view)> Completed;
};

// Example with Limit 300: after 300 steps that neither complete nor fail, the next pass ends with
// Limit and Steps 300. A step that completes is never passed to OnStep. An unusable value after a
// step that does not complete is reported first, so the caller sees the answer (such as "NA") that
// ended the loop.
LoopResult RunSteps(const Stepper& stepper, const LoopHooks& hooks) {
    LoopResult result;
    for (;;) {
        if (StopAsked(hooks)) {
            result.Ended = LoopEnd::Stopped;
            break;
        }
        if (result.Steps >= stepper.Limit) {
            result.Ended = LoopEnd::Limit;
            break;
        }
        // Counted before the step, so Steps is also the number passed to OnStep.
        ++result.Steps;
        const bool done = stepper.Step();
        result.Value = stepper.Value();
        if (done) {
            // A completing step still needs a usable value; otherwise the end is NoAnswer, not
            // Reached.
            result.Ended = stepper.Usable(result.Value) ? stepper.Completed(result.Value) : LoopEnd::NoAnswer;
            break;
        }
        Report(hooks, result.Steps, result.Value);
        if (!stepper.Usable(result.Value)) {
            result.Ended = LoopEnd::NoAnswer;
            break;
        }
    }
    return result;
}

// Steps stays 0 and Before and Target stay empty; only the value's present text is carried.
LoopResult StoppedWith(std::string value) {
    LoopResult result;
    result.Ended = LoopEnd::Stopped;
    result.Value = std::move(value);
    return result;
}

LoopResult RefusedWith(std::string value = {}) {
    LoopResult result;
    result.Ended = LoopEnd::Refused;
    result.Value = std::move(value);
    return result;
}

// Select is the byte sent once to choose the constant. Step and Text are pointers to the link's
// stepping method and text member for that constant.
struct ConstantEntry {
    uint8_t Select;
    bool (UpsLink::*Step)(std::string_view);
    BoundedText<4> UpsLink::*Text;
};

ConstantEntry EntryOf(Constant constant) {
    switch (constant) {
        case Constant::Zero:
            return {'0', &UpsLink::StepConst0Toward, &UpsLink::Const0Text};
        case Constant::Four:
            return {'4', &UpsLink::StepConst4Toward, &UpsLink::Const4Text};
        case Constant::Five:
            return {'5', &UpsLink::StepConst5Toward, &UpsLink::Const5Text};
        case Constant::Six:
            return {'6', &UpsLink::StepConst6Toward, &UpsLink::Const6Text};
        case Constant::Hash:
            return {'#', &UpsLink::StepConstHashToward, &UpsLink::ConstHashText};
        case Constant::Dollar:
            return {'$', &UpsLink::StepConstDollarToward, &UpsLink::ConstDollarText};
        case Constant::Percent:
            return {'%', &UpsLink::StepConstPercentToward, &UpsLink::ConstPercentText};
        case Constant::Caret:
            return {'^', &UpsLink::StepConstCaretToward, &UpsLink::ConstCaretText};
        case Constant::CtrlD:
            return {kCtrlD, &UpsLink::StepConstCtrlDToward, &UpsLink::ConstCtrlDText};
    }
    // Reached only for a value outside the enumerators; it falls back to the entry for Zero.
    return {'0', &UpsLink::StepConst0Toward, &UpsLink::Const0Text};
}

// Text is a plain function pointer, which the captureless lambdas below convert to.
struct SettingEntry {
    std::string (UpsLink::*Cycle)();
    std::string_view (*Text)(const UpsLink&);
};

SettingEntry EntryOf(Setting setting) {
    switch (setting) {
        case Setting::LowTransferVoltage:
            return {&UpsLink::CycleLowTransferVoltage,
                    [](const UpsLink& l) -> std::string_view { return l.LowTransferVoltageText; }};
        case Setting::UpTransferVoltage:
            return {&UpsLink::CycleUpTransferVoltage,
                    [](const UpsLink& l) -> std::string_view { return l.UpTransferVoltageText; }};
        case Setting::SelfTestInterval:
            return {&UpsLink::CycleSelfTestInterval,
                    [](const UpsLink& l) -> std::string_view { return l.SelfTestIntervalText; }};
        case Setting::ShutdownDelay:
            return {&UpsLink::CycleShutdownDelay,
                    [](const UpsLink& l) -> std::string_view { return l.ShutdownDelayText; }};
        case Setting::WakeupDelay:
            return {&UpsLink::CycleWakeupDelay,
                    [](const UpsLink& l) -> std::string_view { return l.WakeupDelayText; }};
        case Setting::LowBatteryWarning:
            return {&UpsLink::CycleLowBatteryWarning,
                    [](const UpsLink& l) -> std::string_view { return l.LowBatteryWarningText; }};
        case Setting::ReturnThreshold:
            return {&UpsLink::CycleReturnThreshold,
                    [](const UpsLink& l) -> std::string_view { return l.ReturnThresholdText; }};
        case Setting::AlarmDelay:
            return {&UpsLink::CycleAlarmDelay,
                    [](const UpsLink& l) -> std::string_view { return l.AlarmDelayText; }};
        case Setting::Sensitivity:
            return {&UpsLink::CycleSensitivity,
                    [](const UpsLink& l) -> std::string_view { return l.SensitivityText; }};
        case Setting::NominalOutputVoltage:
            return {&UpsLink::CycleNominalOutputVoltage,
                    [](const UpsLink& l) -> std::string_view { return l.NominalOutputVoltageText; }};
    }
    return EntryOf(Setting::LowTransferVoltage);
}

}  // namespace

// These names are the short texts listed in the header.
std::string_view LoopEndName(LoopEnd end) {
    switch (end) {
        case LoopEnd::Reached:
            return "reached";
        case LoopEnd::Missed:
            return "missed";
        case LoopEnd::NoAnswer:
            return "no-answer";
        case LoopEnd::Stopped:
            return "stopped";
        case LoopEnd::Limit:
            return "limit";
        case LoopEnd::Refused:
            return "refused";
    }
    return "refused";
}

// Worked cases: "a" becomes "0a" and then "0A"; "1f" becomes "1F"; "" and "123" give nothing. The
// digits are upper-cased only after ParseHexByte has accepted the code, so the result compares
// equal to the unit's answer.
std::optional<std::string> HexTarget(std::string_view typed) {
    if (typed.empty() || typed.size() > 2) return std::nullopt;
    std::string code = typed.size() == 1 ? "0" + std::string(typed) : std::string(typed);
    if (!ParseHexByte(code)) return std::nullopt;
    for (char& c : code) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return code;
}

bool HasStoredSettings(const UpsLink& link) {
    return link.Family == FamilySmart || link.Family == FamilySmartNoSerial ||
           link.Family == FamilySmart2ndGen;
}

Change ChangeOf(Constant constant) {
    switch (constant) {
        case Constant::Zero:
            return Change::Const0;
        case Constant::Four:
            return Change::Const4;
        case Constant::Five:
            return Change::Const5;
        case Constant::Six:
            return Change::Const6;
        case Constant::Hash:
            return Change::ConstHash;
        case Constant::Dollar:
            return Change::ConstDollar;
        case Constant::Percent:
            return Change::ConstPercent;
        case Constant::Caret:
            return Change::ConstCaret;
        case Constant::CtrlD:
            return Change::ConstCtrlD;
    }
    return Change::Const0;
}

// Uses UnitKeeps rather than CheckChange, so the answer does not depend on the dialect the link is
// in. DriveConstant still applies the full CheckChange before it sends anything.
bool HasConstant(const UpsLink& link, Constant constant) {
    return UnitKeeps(link, ChangeOf(constant)).Allowed;
}

// Returns a view into the link's member, which stays valid only while that member is unchanged.
std::string_view ConstantText(const UpsLink& link, Constant constant) {
    return link.*(EntryOf(constant).Text);
}

// The refusal and stop checks come before the selection byte, so a refused or stopped call sends
// nothing. Completed always gives Reached, so this driver never ends with Missed. The lambdas
// capture link, entry and code by reference, and all three live until RunSteps returns.
LoopResult DriveConstant(UpsLink& link, Constant constant, std::string_view target, const LoopHooks& hooks) {
    const ConstantEntry entry = EntryOf(constant);
    const std::optional<std::string> code = HexTarget(target);
    if (!code || !CheckChange(link, ChangeOf(constant)).Allowed) return RefusedWith((link.*entry.Text).Str());
    if (StopAsked(hooks)) return StoppedWith((link.*entry.Text).Str());

    link.Exchange(entry.Select, 2);
    Stepper stepper;
    stepper.Limit = kConstantStepLimit;
    stepper.Step = [&] { return (link.*entry.Step)(*code); };
    stepper.Value = [&] { return (link.*entry.Text).Str(); };
    stepper.Usable = IsHexCode;
    stepper.Completed = [](std::string_view) { return LoopEnd::Reached; };
    const std::string before = (link.*entry.Text).Str();
    LoopResult result = RunSteps(stepper, hooks);
    result.Before = before;
    result.Target = *code;
    return result;
}

LoopResult DriveModelCode(UpsLink& link, std::string_view target, const LoopHooks& hooks) {
    const std::optional<std::string> code = HexTarget(target);
    if (!code || !CheckChange(link, Change::ModelCode).Allowed) return RefusedWith(link.ModelCodeText.Str());
    if (StopAsked(hooks)) return StoppedWith(link.ModelCodeText.Str());

    // The direction latches are cleared before any model-code step, so StepModelCodeToward does
    // not carry a direction over from an earlier run.
    link.SteppedDown = false;
    link.SteppedUp = false;
    const bool secondGen = link.Family == FamilySmart2ndGen;
    // The selection answers the code itself on these two; elsewhere "b" answers the firmware, and the
    // code is read first by stepping it up and back down.
    if (link.ModelCodeViaCtrlB) {
        link.ModelCodeText = link.Exchange(kCtrlB, 2);
    } else if (secondGen) {
        link.ModelCodeText = link.Exchange('H', 2);
    } else {
        link.ReadModelCode();
        link.Exchange('b', 8);
    }

    LoopResult result;
    result.Target = *code;
    result.Before = link.ModelCodeText.Str();
    result.Value = result.Before;
    // A start that is not a code ends the call with NoAnswer and Steps 0, after the read but
    // before any step.
    if (!IsHexCode(result.Before)) {
        result.Ended = LoopEnd::NoAnswer;
        return result;
    }
    // Before is seen from the outset, so stepping back to the starting code counts as coming
    // round.
    std::set<std::string> seen{result.Before};
    for (;;) {
        if (StopAsked(hooks)) {
            result.Ended = LoopEnd::Stopped;
            return result;
        }
        if (result.Steps >= kModelCodeStepLimit) {
            result.Ended = LoopEnd::Limit;
            return result;
        }
        ++result.Steps;
        const bool done = link.StepModelCodeToward(*code);
        result.Value = link.ModelCodeText.Str();
        if (!IsHexCode(result.Value)) {
            // As in RunSteps, a completing step is not reported, but an unusable intermediate one
            // is.
            if (!done) Report(hooks, result.Steps, result.Value);
            result.Ended = LoopEnd::NoAnswer;
            return result;
        }
        // The answer is normalised with HexTarget, so an answer in lower case still matches the
        // upper-case target.
        if (HexTarget(result.Value) == code) {
            result.Ended = LoopEnd::Reached;
            return result;
        }
        // Turned back past the target, stood still, or came round: the unit has no such code.
        if (done || !seen.insert(result.Value).second) break;
        Report(hooks, result.Steps, result.Value);
    }

    result.Ended = LoopEnd::Missed;
    // Stopping on Before already means the unit holds its old code, so no walk back is needed.
    result.SteppedBack = result.Value == result.Before;
    if (result.SteppedBack) return result;
    // Back to the code the unit had: the way it came is known to hold it.
    for (int back = 0; back < kModelCodeStepLimit && link.ModelCodeText.View() != result.Before; ++back) {
        if (StopAsked(hooks)) break;
        // On the BackPro family, "b" is sent again before every step back.
        if (link.Family == FamilyBackPro) link.Exchange('b', 8);
        uint8_t step = 'H';
        // The step goes "+" while the present code sorts below Before and "-" while it sorts above
        // it. On the 2nd generation it is always "H", which moves round the list.
        if (!secondGen) step = link.ModelCodeText.View() < std::string_view(result.Before) ? '+' : '-';
        link.ModelCodeText = link.Exchange(step, 2);
        if (!IsHexCode(link.ModelCodeText)) break;
    }
    result.Value = link.ModelCodeText.Str();
    result.SteppedBack = result.Value == result.Before;
    return result;
}

// There is no selection byte and no stop check before the loop. If the first stop check asks to
// stop, the end is Stopped with Steps 0.
LoopResult DriveModelCode2nd(UpsLink& link, std::string_view target, const LoopHooks& hooks) {
    const std::optional<std::string> code = HexTarget(target);
    if (!code || link.Family != FamilySmart2ndGen || !CheckChange(link, Change::ModelCode).Allowed) {
        return RefusedWith(link.ModelCode2ndText.Str());
    }

    LoopResult result;
    result.Target = *code;
    result.Before = link.ModelCode2ndText.Str();
    // Every "H" moves the code on round the list: the code the unit had comes back after one round.
    std::set<std::string> seen;
    // A Before that is not a code is not seeded, so it cannot produce a false "came round" on the
    // first step.
    if (IsHexCode(result.Before)) seen.insert(result.Before);
    for (;;) {
        if (StopAsked(hooks)) {
            result.Ended = LoopEnd::Stopped;
            break;
        }
        if (result.Steps >= kModelCodeStepLimit) {
            result.Ended = LoopEnd::Limit;
            break;
        }
        ++result.Steps;
        const bool done = link.StepModelCode2ndToward(*code);
        result.Value = link.ModelCode2ndText.Str();
        if (done) {
            result.Ended = IsHexCode(result.Value) ? LoopEnd::Reached : LoopEnd::NoAnswer;
            break;
        }
        if (!IsHexCode(result.Value)) {
            Report(hooks, result.Steps, result.Value);
            result.Ended = LoopEnd::NoAnswer;
            break;
        }
        if (!seen.insert(result.Value).second) {
            result.Ended = LoopEnd::Missed;
            result.SteppedBack = result.Value == result.Before;
            break;
        }
        Report(hooks, result.Steps, result.Value);
    }
    return result;
}

// Worked cases: "230.5" and "5." pass. "." fails because it has no digit, "1.2.3" fails at its
// second point, and "" and "-5" fail.
bool IsDecimalReference(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

LoopResult DriveCalibration(UpsLink& link, Calibration calibration, std::string_view reference,
                            const LoopHooks& hooks) {
    Stepper stepper;
    stepper.Limit = kCalibrationStepLimit;
    // A reading the calibration can compare starts with a number.
    stepper.Usable = StartsWithNumber;
    // The link's jump flag, set during the steps, turns a completed calibration into Missed.
    stepper.Completed = [&](std::string_view) {
        return link.CalibrationJumped ? LoopEnd::Missed : LoopEnd::Reached;
    };
    // The reference is copied because the step lambdas read it by reference during RunSteps, and
    // Target returns it.
    const std::string ref(reference);
    switch (calibration) {
        case Calibration::InputVoltage:
            // The input-voltage calibration only needs an identified unit; the other two need
            // particular families.
            if (!Identified(link) || !IsDecimalReference(reference)) {
                return RefusedWith(link.InputVoltageText.Str());
            }
            stepper.Step = [&] { return link.CalibrateInputVoltageStep(ref); };
            stepper.Value = [&] { return link.InputVoltageText.Str(); };
            break;
        case Calibration::Load:
            // Without a rating the load in watts always reads 0, and the loop could only drag the unit's
            // load calibration to the step limit.
            if ((link.Family != FamilySmart && link.Family != FamilySmart2ndGen) ||
                !IsDecimalReference(reference) || !(link.WattsPerPercent > 0.0f)) {
                return RefusedWith(link.LoadPercentText.Str());
            }
            stepper.Step = [&] { return link.CalibrateLoadStep(ref); };
            stepper.Value = [&] { return link.LoadPercentText.Str(); };
            break;
        case Calibration::Battery2nd:
            if (link.Family != FamilySmart2ndGen || !IsDecimalReference(reference)) {
                return RefusedWith(link.BatteryVoltageText.Str());
            }
            stepper.Step = [&] { return link.CalibrateBattery2ndStep(ref); };
            stepper.Value = [&] { return link.BatteryVoltageText.Str(); };
            // The unit's answer to the step, not the reading, tells whether it is still there.
            stepper.Usable = [&](std::string_view reading) {
                return !link.BatteryStepReply2ndText.Empty() && StartsWithNumber(reading);
            };
            break;
    }
    // The stop check comes after the refusal checks and before the latches are touched, so a
    // stopped call changes nothing on the link.
    if (StopAsked(hooks)) return StoppedWith(stepper.Value());
    // The battery calibration keeps the latches it already has.
    if (calibration != Calibration::Battery2nd) {
        link.SteppedDown = false;
        link.SteppedUp = false;
    }
    const std::string before = stepper.Value();
    LoopResult result = RunSteps(stepper, hooks);
    result.Before = before;
    result.Target = ref;
    return result;
}

std::string CycleSetting(UpsLink& link, Setting setting) {
    return (link.*(EntryOf(setting).Cycle))();
}

std::string_view SettingText(const UpsLink& link, Setting setting) {
    return EntryOf(setting).Text(link);
}

// The wanted text is compared exactly, so "off" does not match "OFF". The cycle that reaches the
// wanted text is not reported. An empty answer is reported and then ends the loop with NoAnswer.
// The starting text counts as seen, so returning to it ends the loop with Missed. Example: a list
// A, B, C, with A present and D wanted, ends Missed at the fourth cycle.
LoopResult CycleUntil(UpsLink& link, Setting setting, std::string_view wanted, const LoopHooks& hooks) {
    const SettingEntry entry = EntryOf(setting);
    LoopResult result;
    result.Value = std::string(entry.Text(link));
    // The text is read before the family check, so even a Refused result carries the present text.
    if (!HasStoredSettings(link)) return RefusedWith(result.Value);

    std::set<std::string> seen{result.Value};
    while (result.Value != wanted) {
        if (StopAsked(hooks)) {
            result.Ended = LoopEnd::Stopped;
            return result;
        }
        if (result.Steps >= kCycleSearchLimit) {
            result.Ended = LoopEnd::Limit;
            return result;
        }
        ++result.Steps;
        result.Value = (link.*entry.Cycle)();
        if (result.Value == wanted) break;
        Report(hooks, result.Steps, result.Value);
        if (result.Value.empty()) {
            result.Ended = LoopEnd::NoAnswer;
            return result;
        }
        // Round the whole list without meeting the value: the unit does not offer it.
        if (!seen.insert(result.Value).second) {
            result.Ended = LoopEnd::Missed;
            return result;
        }
    }
    result.Ended = LoopEnd::Reached;
    return result;
}

LoopResult ReadEeprom(UpsLink& link, std::size_t offset, const LoopHooks& hooks) {
    constexpr std::size_t kSize = 256;
    // The unit moves on with every "+" whether or not its answer arrives, so the walk goes on through a
    // missing answer and stays in step; only this many in a row mean the unit has fallen silent.
    constexpr int kSilentAfter = 3;
    // The offset must leave room for all 256 bytes of the image.
    if (!Identified(link) || link.ScModel || offset > link.EepromImage.size() - kSize) return RefusedWith();
    if (StopAsked(hooks)) return StoppedWith({});

    // A start that ParseHexByte rejects counts as 0. The byte also starts from this value, so a
    // missing first answer stores it.
    const uint8_t start = ParseHexByte(link.EepromBegin()).value_or(0);
    uint8_t byte = start;
    auto store = [&](int k) {
        // Positions wrap within the 256 bytes. Example: with start 0xFE, k = 3 goes to offset +
        // (254 + 3) % 256 = offset + 1.
        link.EepromImage[offset + (start + static_cast<std::size_t>(k)) % kSize] = byte;
    };

    LoopResult result;
    int missingInARow = 0;
    // k runs from 1 to 255, so the start position itself is never written.
    for (int k = 1; k < static_cast<int>(kSize); ++k) {
        if (StopAsked(hooks)) {
            result.Ended = LoopEnd::Stopped;
            return result;
        }
        const std::string answer = link.EepromNext();
        if (answer.empty()) {
            // Only empty answers count toward falling silent. A non-empty answer that is no byte,
            // such as "NA", resets the count, keeps the previous byte and adds no step.
            if (++missingInARow == kSilentAfter) {
                // A silent unit answers no further byte; the walk would have stored the last one throughout.
                for (int rest = k; rest < static_cast<int>(kSize); ++rest) store(rest);
                result.Ended = LoopEnd::NoAnswer;
                return result;
            }
        } else {
            missingInARow = 0;
            const std::optional<uint8_t> answered = ParseHexByte(answer);
            if (answered) {
                ++result.Steps;
                byte = *answered;
            }
        }
        // The byte is stored on every k, even where the answer was missing, so each later answer
        // lands at its own position.
        store(k);
        Report(hooks, k, answer);
    }
    // A walk with gaps ("NA", or answers that went missing) holds repeated bytes where the gaps were.
    result.Ended = result.Steps == static_cast<int>(kSize) - 1 ? LoopEnd::Reached : LoopEnd::Missed;
    return result;
}

}  // namespace kelvane
