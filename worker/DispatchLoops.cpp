// The commands that drive a value to what the technician typed: calibration constants, the model code and
// the closed-loop calibrations against a reference instrument; and the model code's one-step change.
#include <string>

#include "ups/AnswerConversions.h"
#include "ups/Capabilities.h"
#include "ups/Drivers.h"
#include "ups/UpsLink.h"
#include "worker/DispatchTable.h"
#include "worker/Dispatcher.h"

namespace kelvane {
namespace {

using dispatch::Find;

// Each constant has one entry field that is also its display.
struct ConstantCommand {
    char Code;
    Constant Which;
    const char* Field;
    const char* Member;  // the link's text of the constant, for the journal
};
constexpr ConstantCommand kConstants[] = {
    {'!', Constant::CtrlD, "ConstCTRLD", "ConstCtrlDText"},
    {'@', Constant::Hash, "Const_3", "ConstHashText"},
    {'U', Constant::Dollar, "Const_4", "ConstDollarText"},
    {'Z', Constant::Percent, "Const_5", "ConstPercentText"},
    {'V', Constant::Caret, "Const_6", "ConstCaretText"},
    {'l', Constant::Zero, "Const0", "Const0Text"},
    {'m', Constant::Four, "Const4", "Const4Text"},
    {'n', Constant::Five, "Const5", "Const5Text"},
    {'o', Constant::Six, "Const6", "Const6Text"},
    {'p', Constant::Zero, "Const02nd", "Const0Text"},
    {'q', Constant::Five, "Const52nd", "Const5Text"},
    {'r', Constant::Six, "Const62nd", "Const6Text"},
};

enum class Reading { Load, InputVoltage, Battery };

struct CalibrationCommand {
    char Code;
    Calibration Which;
    Reading Shows;
    const char* Field;  // the reading (for the load: its per-cent field)
    const char* Bar;    // null: the reading has none
    const char* Watts;  // the load only: the watts field, which also flashes
    const char* Entry;  // where the technician typed the reference
};
constexpr CalibrationCommand kCalibrations[] = {
    {'H', Calibration::Load, Reading::Load, "LoadPercent", "LoadBar", "LoadW", "LoadSmartConst"},
    {'I', Calibration::Load, Reading::Load, "LoadPercent2nd", "Load2ndBar", "LoadW2nd", "LoadSmart2nd"},
    {'J', Calibration::InputVoltage, Reading::InputVoltage, "InputVoltage", "InputVoltageBar", nullptr,
     "InputVoltageConstantSmart"},
    {'K', Calibration::InputVoltage, Reading::InputVoltage, "InputVoltage2nd", "InputVoltage2ndBar", nullptr,
     "InputVoltageConstantSmart2nd"},
    {'L', Calibration::InputVoltage, Reading::InputVoltage, "InputVoltageBackPro", "InputVoltageBackProBar",
     nullptr, "InputVoltageConstantBP"},
    {'s', Calibration::Battery2nd, Reading::Battery, "BatteryVoltage2nd", nullptr, nullptr, "BatSmart2nd"},
};

}  // namespace

bool Dispatcher::SetConstant(char code, char) {
    const ConstantCommand* constant = Find(kConstants, code);
    if (!constant && code != 't') return false;
    const std::string_view field = constant ? constant->Field : "ModelConst";
    const std::string_view target = ReadTarget(field);
    Note(JournalEntry::Change, field, constant ? constant->Member : "ModelCode2ndText", target);
    const LoopHooks hooks = Hooks([&](int, std::string_view value) { SetText(field, value); });

    if (!MayChange(constant ? ChangeOf(constant->Which) : Change::ModelCode, field)) return true;
    LoopResult result;
    std::string shown;
    if (constant) {
        result = DriveConstant(ups_, constant->Which, target, hooks);
        shown = std::string(ConstantText(ups_, constant->Which));
    } else {
        result = DriveModelCode2nd(ups_, target, hooks);
        shown = ups_.ModelCode2ndText.Str();
    }
    const Ending ending = EndingOf(result.Ended);
    NoteEnd(result.Ended, ModelCodeMessage(result));
    if (!result.Before.empty()) pending_.Before = result.Before;
    if (ending == Ending::Stopped) return true;
    SetText(field, shown);
    // Only the model code can miss: a constant's loop ends on its target or not at all.
    FlashEnding(ending, field, ModelCodeMessage(result));
    return true;
}

bool Dispatcher::CalibrateReading(char code, char) {
    const CalibrationCommand* command = Find(kCalibrations, code);
    if (!command) return false;
    const CalibrationCommand& c = *command;
    const Change gate = c.Which == Calibration::Load           ? Change::CalibrateLoad
                        : c.Which == Calibration::InputVoltage ? Change::CalibrateInput
                                                               : Change::CalibrateBattery;
    // The load is calibrated against watts on the reference instrument, so its watts are what it changes.
    Note(JournalEntry::Change, c.Entry,
         c.Shows == Reading::Load           ? "LoadWattsText"
         : c.Shows == Reading::InputVoltage ? "InputVoltageText"
                                            : "BatteryVoltageText",
         {});
    if (!MayChange(gate, c.Watts ? c.Watts : c.Field)) return true;
    const std::string_view reference = ReadTarget(c.Entry);
    pending_.Asked = reference;

    const auto showLoad = [&] {
        SetText(c.Field, ups_.LoadPercentText);
        SetBar(c.Bar, ups_.LoadPercentValue);
        SetText(c.Watts, std::to_string(TruncateTo<int>(ups_.LoadWattsValue)));
    };
    const auto showStep = [&](int, std::string_view) {
        switch (c.Shows) {
            case Reading::Load:
                showLoad();
                break;
            case Reading::InputVoltage:
                SetText(c.Field, ups_.InputVoltageText);
                SetBar(c.Bar, ups_.InputVoltageValue);
                break;
            case Reading::Battery: {
                const std::string voltage = ups_.ReadBatteryVoltage();
                SetText(c.Field, voltage);
                break;
            }
        }
    };

    // A reference that is not a number is refused by the driver before anything is sent.
    const LoopResult result = DriveCalibration(ups_, c.Which, reference, Hooks(showStep));
    const Ending ending = EndingOf(result.Ended);
    NoteEnd(result.Ended);
    if (ending == Ending::Stopped) return true;

    switch (c.Shows) {
        case Reading::Load:
            showLoad();
            break;
        case Reading::InputVoltage:
            SetText(c.Field, ups_.InputVoltageText);
            break;
        case Reading::Battery:
            SetText(c.Field, ups_.BatteryVoltageText);
            break;
    }
    std::string missed;
    if (ending == Ending::Missed) {
        const std::string reading =
            c.Watts ? std::to_string(TruncateTo<int>(ups_.LoadWattsValue)) + " W" : result.Value;
        missed = "The reading jumped to " + reading + "; the calibration stopped short of " +
                 std::string(reference) + ".";
        pending_.Detail = missed;
    }
    FlashEnding(ending, c.Watts ? c.Watts : c.Field, missed);
    SetText(c.Entry, "");
    return true;
}

bool Dispatcher::ChangeModel(char code, char argument) {
    if (code == 'Q') {
        SetModelCode();
        return true;
    }
    if (code != '1') return false;
    Note(JournalEntry::Step, "Model", "ModelCodeText", std::string(1, argument));
    const std::string model = ups_.AdjustModel(argument);
    NoteEnd(model.empty() ? LoopEnd::NoAnswer : LoopEnd::Reached);
    SetText("Model", model);
    if (ups_.ThirdGen) {
        ShowFirmwareOfThirdGen();
    } else {
        SetText("Firmware", ups_.FirmwareText);
    }
    SetText("ModelConst", ups_.ModelCodeText);
    const std::string batteries = ups_.ReadNominalBatteryVoltage();
    SetText("BatSysVolt", batteries);
    if (ups_.Family != FamilyBackPro) ShowTransferAndOutput();
    return true;
}

void Dispatcher::SetModelCode() {
    Note(JournalEntry::Change, "ModelConst", "ModelCodeText", {});
    if (!MayChange(Change::ModelCode, "ModelConst")) return;
    const std::string_view target = ReadTarget("ModelConst");
    pending_.Asked = target;
    const LoopResult result = DriveModelCode(
        ups_, target, Hooks([this](int, std::string_view value) { SetText("ModelConst", value); }));
    const Ending ending = EndingOf(result.Ended);
    NoteEnd(result.Ended, ModelCodeMessage(result));
    if (!result.Before.empty()) pending_.Before = result.Before;
    if (ending == Ending::Stopped) return;
    if (ending == Ending::Refused) {
        // Nothing was sent, so nothing changed on the unit that would be worth reading again.
        SetText("ModelConst", ups_.ModelCodeText);
        FlashEnding(ending, "ModelConst");
        return;
    }

    if (ups_.ThirdGen) ShowFirmwareOfThirdGen();
    const std::string model = ups_.ReadModel();
    SetText("Model", model);
    SetText("Firmware", "");
    const std::string firmware = ups_.ReadFirmware();
    SetText("Firmware", firmware);
    SetText("ModelConst", ups_.ModelCodeText);
    const std::string batteries = ups_.ReadNominalBatteryVoltage();
    SetText("BatSysVolt", batteries);
    FlashEnding(ending, "ModelConst", ModelCodeMessage(result));
    if (ups_.Family != FamilyBackPro) ShowTransferAndOutput();
}

// Third-generation units show the SKU code in its own field and the rest of the firmware in its caption.
void Dispatcher::ShowFirmwareOfThirdGen() {
    const std::string firmware = ups_.ReadFirmware();
    SetText("SU36GLabel", firmware);
    SetText("SU36G", ups_.SkuCodeText);
}

// A new model code brings the model's own transfer points and nominal output with it.
void Dispatcher::ShowTransferAndOutput() {
    const std::string up = ups_.ReadUpTransferVoltage();
    SetText("UpTransferVoltage", up);
    const std::string low = ups_.ReadLowTransferVoltage();
    SetText("LowTransferVoltage", low);
    const std::string output = ups_.ReadNominalOutputVoltage();
    SetText("OutputVoltageConstant", output);
}

}  // namespace kelvane
