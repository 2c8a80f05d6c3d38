// Which changes a unit takes, as the window's tests and kelvane-cli's tests both check them: a refused
// change sends the unit nothing, an allowed one reaches it. The rows pick the units where the two would
// most easily drift apart.
#pragma once

#include <vector>

#include "ups/Capabilities.h"

namespace kelvane::testing {

struct GateCase {
    const char* Preset;
    Change Which;
    bool Allowed;
};

inline const std::vector<GateCase>& GateCases() {
    static const std::vector<GateCase> cases = {
        // "n" answers "NA": the letters of a serial number would reach the unit as commands.
        {"no-serial", Change::WriteSerial, false},
        {"smart", Change::WriteSerial, true},
        {"no-serial", Change::CycleSetting, false},
        {"no-serial", Change::CycleVoltageSetting, true},
        // Without the third generation's own SKU field, "-" after "b" steps the model code.
        {"smart", Change::WriteSku, false},
        {"smart-3g", Change::WriteSku, true},
        {"smart", Change::ConstCtrlD, false},
        {"smart", Change::ConstCaret, false},  // "^" is bypass there
        {"smart-3g", Change::ConstCaret, true},
        {"surt", Change::ConstCaret, false},
        {"second-gen", Change::Const0, false},  // variant 0 locks everything
        {"second-gen", Change::WriteUpsId, false},
        {"second-gen-legacy1", Change::Const0, false},
        {"second-gen-legacy1", Change::WriteUpsId, true},
        {"second-gen-legacy1", Change::WriteSerial, false},
        {"second-gen-legacy2", Change::Const0, true},
        {"second-gen-legacy2", Change::WriteSerial, true},
        {"monitor-only", Change::Const0, false},
        {"monitor-only", Change::WriteUpsId, false},
        {"monitor-only", Change::ModelCode, false},
        {"monitor-only", Change::CycleSetting, true},
        {"back-pro", Change::WriteUpsId, false},  // "c" is the capacitor load
        {"back-pro", Change::CycleSetting, false},
        {"back-pro", Change::ModelCode, true},
    };
    return cases;
}

}  // namespace kelvane::testing
