// The one-step commands: adjustments shown at once, adjustments left to the next display refresh, and
// stored settings moved to their next value.
#include <string>

#include "ups/UpsLink.h"
#include "worker/DispatchTable.h"
#include "worker/Dispatcher.h"
#include "worker/Journal.h"
#include "worker/Tone.h"

namespace kelvane {
namespace {

using dispatch::Find;

using Adjust = std::string (UpsLink::*)(char);
using CycleOperation = std::string (UpsLink::*)();

// A load step and the four controls of its page. The 2nd generation steps one way only and beeps,
// because its single button gives no other sign that the step was taken.
struct LoadStep {
    char Code;
    Adjust Step;  // null: the 2nd generation's one-way step
    const char* Percent;
    const char* Watts;
    const char* Bar;
};
constexpr LoadStep kLoadSteps[] = {
    {'2', &UpsLink::AdjustLoad, "LoadPercent", "LoadW", "LoadBar"},
    {'f', &UpsLink::AdjustLoad, "LoadPercentBackPro", "LoadWBackPro", "LoadBackProBar"},
    {'6', nullptr, "LoadPercent2nd", "LoadW2nd", "Load2ndBar"},
};

// An input-voltage step; the output follows the input on these units, so it is read again as well.
struct InputStep {
    char Code;
    Adjust Step;  // null: the 2nd generation's one-way step
    const char* Input;
    const char* InputBar;
    const char* Output;
    const char* OutputBar;
};
constexpr InputStep kInputSteps[] = {
    {'3', &UpsLink::AdjustInputVoltage, "InputVoltage", "InputVoltageBar", "OutputVoltage",
     "OutputVoltageBar"},
    {'g', &UpsLink::AdjustInputVoltage, "InputVoltageBackPro", "InputVoltageBackProBar",
     "OutputVoltageBackPro", "OutputVoltageBackProBar"},
    {'7', nullptr, "InputVoltage2nd", "InputVoltage2ndBar", "OutputVoltage2nd", "OutputVoltage2ndBar"},
};

// A battery-charger step of the online models; the unit's raw answer to the step is shown beside it.
struct ChargerStep {
    char Code;
    Adjust Step;
    BoundedText<4> UpsLink::*Reply;
    const char* Field;
    const char* ReplyLabel;
    const char* Member;
};
constexpr ChargerStep kChargerSteps[] = {
    {'#', &UpsLink::AdjustRtPlusBattery, &UpsLink::RtPlusStepReplyText, "RTplusBatVoltage", "Label19",
     "RtPlusBatteryVoltageText"},
    {'$', &UpsLink::AdjustRtMinusBattery, &UpsLink::RtMinusStepReplyText, "RTminusBatVoltage", "Label20",
     "RtMinusBatteryVoltageText"},
    {'%', &UpsLink::AdjustRtPlus400Battery, &UpsLink::RtPlus400StepReplyText, "RTplus400BatVoltage",
     "Label21", "RtPlus400BatteryVoltageText"},
    {'^', &UpsLink::AdjustRtMinus400Battery, &UpsLink::RtMinus400StepReplyText, "RTminus400BatVoltage",
     "Label22", "RtMinus400BatteryVoltageText"},
};

struct PlainStep {
    char Code;
    Adjust Step;
    const char* Field;  // null: the next display refresh shows the value
    const char* Member;
};
constexpr PlainStep kPlainSteps[] = {
    {'4', &UpsLink::AdjustBatteryVoltage, "BatteryVoltageSmart", "BatteryVoltageText"},
    {'5', &UpsLink::AdjustBatteryPacks, "BatteryPacks", "BatteryPacksText"},
    {'A', &UpsLink::AdjustRatio, nullptr, "RatioText"},
    {'B', &UpsLink::AdjustBbdVoltage, nullptr, "BbdVoltageText"},
    {'C', &UpsLink::AdjustEutVoltage, nullptr, "EutVoltageText"},
    {'D', &UpsLink::AdjustBatteryVoltage, nullptr, "BatteryVoltageText"},
    {'E', &UpsLink::AdjustFloatVoltage, nullptr, "FloatVoltageText"},
    {'F', &UpsLink::AdjustDcOffset, nullptr, "DcOffsetText"},
    {'G', &UpsLink::AdjustCapacitorLoad, nullptr, "CapacitorLoadText"},
};

struct SettingCycle {
    char Code;
    CycleOperation Cycle;
    const char* Field;
    const char* Member;
};
constexpr SettingCycle kSettingCycles[] = {
    {'8', &UpsLink::CycleUpTransferVoltage, "UpTransferVoltage", "UpTransferVoltageText"},
    {'9', &UpsLink::CycleLowTransferVoltage, "LowTransferVoltage", "LowTransferVoltageText"},
    {'a', &UpsLink::CycleNominalOutputVoltage, "OutputVoltageConstant", "NominalOutputVoltageText"},
    {'b', &UpsLink::CycleUpTransferVoltage, "UpVoltage2nd", "UpTransferVoltageText"},
    {'c', &UpsLink::CycleLowTransferVoltage, "LowVoltage2nd", "LowTransferVoltageText"},
    {'d', &UpsLink::CycleNominalOutputVoltage, "OutputVoltageConstant2nd", "NominalOutputVoltageText"},
    {'M', &UpsLink::CycleReturnThreshold, "Threshold", "ReturnThresholdText"},
    {'S', &UpsLink::CycleLowBatteryWarning, "LowBatWarning", "LowBatteryWarningText"},
    {'u', &UpsLink::CycleShutdownDelay, "ShutDownDelay", "ShutdownDelayText"},
    {'v', &UpsLink::CycleWakeupDelay, "WakeUpDelay", "WakeupDelayText"},
    {'w', &UpsLink::CycleSelfTestInterval, "SelfTest", "SelfTestIntervalText"},
    {'x', &UpsLink::CycleSensitivity, "Sensitivity", "SensitivityText"},
    {'y', &UpsLink::CycleAlarmDelay, "AlarmDelay", "AlarmDelayText"},
};

}  // namespace

bool Dispatcher::StepWithDisplay(char code, char argument) {
    if (const LoadStep* load = Find(kLoadSteps, code)) {
        Note(JournalEntry::Step, load->Percent, "LoadPercentText", std::string(1, argument));
        const std::string percent = load->Step ? (ups_.*load->Step)(argument) : ups_.StepLoad2nd();
        SetText(load->Percent, percent);
        ColourLoad(load->Percent, load->Watts);
        SetText(load->Watts, ups_.LoadWattsText);
        SetBar(load->Bar, ups_.LoadPercentValue);
        Repaint(load->Bar);
        if (!load->Step) tone_.Beep();
        return true;
    }
    if (const InputStep* input = Find(kInputSteps, code)) {
        Note(JournalEntry::Step, input->Input, "InputVoltageText", std::string(1, argument));
        const std::string voltage = input->Step ? (ups_.*input->Step)(argument) : ups_.StepInputVoltage2nd();
        SetText(input->Input, voltage);
        SetBar(input->InputBar, ups_.InputVoltageValue);
        const std::string output = ups_.ReadOutputVoltage();
        SetText(input->Output, output);
        SetBar(input->OutputBar, ups_.OutputVoltageValue);
        if (!input->Step) tone_.Beep();
        return true;
    }
    if (const ChargerStep* charger = Find(kChargerSteps, code)) {
        Note(JournalEntry::Step, charger->Field, charger->Member, std::string(1, argument));
        const std::string voltage = (ups_.*charger->Step)(argument);
        SetText(charger->Field, voltage);
        SetText(charger->ReplyLabel, ups_.*charger->Reply);
        return true;
    }
    if (code == 'R') {
        Note(JournalEntry::Step, "BatteryVoltage2nd", "BatteryVoltageText", std::string(1, argument));
        // The 2nd generation's battery step goes one way only, whatever the argument.
        const std::string voltage = ups_.AdjustBatteryVoltage(argument);
        SetText("BatteryVoltage2nd", voltage);
        FlashConfirmed("BatteryVoltage2nd");
        return true;
    }
    const PlainStep* plain = Find(kPlainSteps, code);
    if (!plain || !plain->Field) return false;
    Note(JournalEntry::Step, plain->Field, plain->Member, std::string(1, argument));
    const std::string value = (ups_.*plain->Step)(argument);
    SetText(plain->Field, value);
    return true;
}

bool Dispatcher::StepWithoutDisplay(char code, char argument) {
    const PlainStep* plain = Find(kPlainSteps, code);
    if (!plain || plain->Field) return false;
    Note(JournalEntry::Step, plain->Member, plain->Member, std::string(1, argument));
    (ups_.*plain->Step)(argument);
    return true;
}

bool Dispatcher::CycleStoredSetting(char code, char) {
    const SettingCycle* setting = Find(kSettingCycles, code);
    if (!setting) return false;
    // The transfer points and the nominal output sit in the "Voltage" groups, the rest on "Settings".
    const bool voltage =
        code == '8' || code == '9' || code == 'a' || code == 'b' || code == 'c' || code == 'd';
    Note(JournalEntry::Change, setting->Field, setting->Member, {});
    if (!MayChange(voltage ? Change::CycleVoltageSetting : Change::CycleSetting, setting->Field)) return true;
    const std::string value = (ups_.*setting->Cycle)();
    SetText(setting->Field, value);
    return true;
}

}  // namespace kelvane
