// Which changes the connected unit takes: one table that both the window (which controls it offers) and
// kelvane-cli (which commands it refuses before a byte is sent) read, so the two cannot drift apart.
//
// A change the unit does not keep is worse than useless: its letters reach the unit as other commands
// ("n" on a unit without a serial number sends the text as a self-test, a lamp test and half of the
// reset pair; "-" after "b" steps the model code where the code has no Ctrl-B of its own).
//
// Thread-safety: pure functions of the link's identification members; call them on the thread that owns
// the link.
#pragma once

#include <string>

namespace kelvane {

class UpsLink;

enum class Change {
    Const0,
    Const4,
    Const5,
    Const6,
    ConstHash,
    ConstDollar,
    ConstPercent,
    ConstCaret,
    ConstCtrlD,
    ModelCode,
    CalibrateInput,
    CalibrateLoad,
    CalibrateBattery,
    // The transfer points and the nominal output: the "Voltage" group's own settings.
    CycleVoltageSetting,
    // The settings of the "Settings" page, and the return to factory settings beside them.
    CycleSetting,
    ResetDefaults,
    WriteSerial,
    WriteManufactureDate,
    WriteReplaceDate,
    WriteUpsId,
    WriteSku,
};

struct ChangeVerdict {
    bool Allowed = false;
    std::string Reason;  // why not, for a message ("the unit was not identified"); empty when allowed
};

// Whether the unit's family and model keep this value at all, whatever the dialect it answers in: what
// the window's family set-up shows or switches on.
ChangeVerdict UnitKeeps(const UpsLink& link, Change change);

// Whether the change may be sent now: the unit is identified, answers in the programming dialect where
// the change needs it (the monitor-only dialect takes the settings only) and keeps the value.
ChangeVerdict CheckChange(const UpsLink& link, Change change);

}  // namespace kelvane
