// The identity texts written from their fields, and the unit commands: self-test, lamp and alarm test,
// bypass and the return to factory settings.
#include <functional>
#include <string>

#include "ups/UpsLink.h"
#include "worker/DispatchTable.h"
#include "worker/Dispatcher.h"
#include "worker/Journal.h"
#include "worker/Tone.h"

namespace kelvane {
namespace {

using dispatch::Find;

struct IdentityWrite {
    char Code;
    const char* Field;
    std::string (UpsLink::*Write)(std::string_view);
    Change Gate;
    const char* Member;
};
constexpr IdentityWrite kIdentityWrites[] = {
    {'h', "ManufactureDate", &UpsLink::WriteManufactureDate, Change::WriteManufactureDate,
     "ManufactureDateText"},
    {'i', "BatteriesReplaseDate", &UpsLink::WriteBatteryReplaceDate, Change::WriteReplaceDate,
     "BatteryReplaceDateText"},
    {'j', "ID", &UpsLink::WriteUpsId, Change::WriteUpsId, "UpsIdText"},
    {'k', "SerialNumber", &UpsLink::WriteSerialNumber, Change::WriteSerial, "SerialNumberText"},
    {'O', "SU36G", &UpsLink::WriteSkuCode, Change::WriteSku, "SkuCodeText"},
};

// The unit pads a written text with spaces; what it keeps is the same text.
std::string_view Unpadded(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

constexpr const char* kResetSettings[] = {
    "UpTransferVoltageText", "LowTransferVoltageText", "NominalOutputVoltageText", "SelfTestIntervalText",
    "ShutdownDelayText",     "WakeupDelayText",        "SensitivityText",          "AlarmDelayText",
    "ReturnThresholdText",   "LowBatteryWarningText",
};

// The ten settings a factory reset re-reads, into the fields that show them.
void ShowResetSettings(UpsLink& ups, const std::function<void(std::string_view, std::string_view)>& show) {
    show("UpTransferVoltage", ups.UpTransferVoltageText);
    show("LowTransferVoltage", ups.LowTransferVoltageText);
    show("OutputVoltageConstant", ups.NominalOutputVoltageText);
    show("SelfTest", ups.SelfTestIntervalText);
    show("ShutDownDelay", ups.ShutdownDelayText);
    show("WakeUpDelay", ups.WakeupDelayText);
    show("Sensitivity", ups.SensitivityText);
    show("AlarmDelay", ups.AlarmDelayText);
    show("Threshold", ups.ReturnThresholdText);
    show("LowBatWarning", ups.LowBatteryWarningText);
}

}  // namespace

bool Dispatcher::WriteIdentity(char code, char) {
    const IdentityWrite* write = Find(kIdentityWrites, code);
    if (!write) return false;
    // The field is shown on every third-generation unit; where the write would step the model code it
    // stays unsent.
    Note(JournalEntry::Change, write->Field, write->Member, {});
    if (!MayChange(write->Gate, write->Field)) return true;
    const std::string text = Text(write->Field);
    pending_.Asked = text;
    const std::string written = (ups_.*write->Write)(text);
    // The read-back tells whether the unit keeps what was written.
    NoteEnd(written.empty()                                 ? LoopEnd::NoAnswer
            : Unpadded(written) == Unpadded(pending_.Asked) ? LoopEnd::Reached
                                                            : LoopEnd::Missed);
    switch (code) {
        case 'O':
            SetText(write->Field, written);
            FlashBriefly(write->Field);
            break;
        case 'j': {
            const std::string id = ups_.ReadUpsId();
            FlashThenShow(write->Field, id);
            break;
        }
        default:
            FlashThenShow(write->Field, written);
            break;
    }
    return true;
}

bool Dispatcher::RunUnitCommand(char code, char) {
    switch (code) {
        case 'N': {
            Note(JournalEntry::Change, "ResetAll", {}, {});
            if (!MayChange(Change::ResetDefaults, "ResetAll")) return true;
            const int unanswered = ups_.ResetToDefaults();
            NoteEnd(unanswered == 0 ? LoopEnd::Reached : LoopEnd::NoAnswer);
            // The settings it brought back go with the entry, so the values as left follow them.
            for (const char* member : kResetSettings)
                pending_.Snapshot.emplace_back(member, ValueOf(ups_, member));
            // The tone marks the reset itself; the fields then show the factory values the unit re-read.
            tone_.Beep();
            ShowResetSettings(
                ups_, [this](std::string_view field, std::string_view text) { SetText(field, text); });
            return true;
        }
        case 'P':
            Note(JournalEntry::Action, "SelfTest", {}, {});
            ups_.StartSelfTest();
            pending_.Detail = ups_.ReplyText();
            return true;
        case 'z':
            Note(JournalEntry::Action, "TestLedsAndAlarm", {}, {});
            ups_.TestLedsAndAlarm();
            pending_.Detail = ups_.ReplyText();
            return true;
        case '~':
            Note(JournalEntry::Action, "ToggleBypass", {}, {});
            ups_.ToggleBypass();
            pending_.Detail = ups_.ReplyText();
            return true;
        default:
            return false;
    }
}

}  // namespace kelvane
