/*
 * Decides whether a change may be made on the connected unit, giving a reason when it may not.
 * CheckChange refuses unidentified units, and refuses all but the three settings changes on a unit
 * that answers in its monitor-only dialect. UnitKeeps then decides by family. On the 2nd
 * generation the variant must reach a level set per change; Smart constants also need the model
 * flags and a reply other than "NA".
 */
#include "ups/Capabilities.h"

#include <string_view>
#include <utility>

#include "ups/UpsLink.h"

namespace kelvane {
namespace {

// An allowed verdict carries no reason.
ChangeVerdict Yes() {
    return {true, {}};
}

ChangeVerdict No(std::string reason) {
    return {false, std::move(reason)};
}

ChangeVerdict Only(bool allowed, std::string reason) {
    return allowed ? Yes() : No(std::move(reason));
}

// Only the exact reply "NA" means the unit lacks the item; any other reply counts as answered.
bool Answered(std::string_view constant) {
    return constant != "NA";
}

// Used in the refusal reasons; the default also covers any family code not listed here.
std::string FamilyName(const UpsLink& link) {
    switch (link.Family) {
        case FamilySmart:
            return "a Smart unit";
        case FamilyBackPro:
            return "a Back-PRO unit";
        case FamilySmart2ndGen:
            return "a 2nd-generation unit";
        case FamilySmartNoSerial:
            return "a Smart unit without a serial number";
        default:
            return "an unidentified unit";
    }
}

// The 2nd generation's variants: 2 is the full one, 1 keeps the replacement date, the identifier and the
// settings, 0 (and any variant identification never gives) nothing.
int Variant2nd(const UpsLink& link) {
    return link.LegacyVariant == 1 || link.LegacyVariant == 2 ? link.LegacyVariant : 0;
}

// Example: variant 1 asked for level 2 gives "this variant of the 2nd generation (1) locks its
// constants".
ChangeVerdict OnSecondGen(const UpsLink& link, int lowestVariant, std::string_view what) {
    return Only(Variant2nd(link) >= lowestVariant, "this variant of the 2nd generation (" +
                                                       std::to_string(Variant2nd(link)) + ") locks its " +
                                                       std::string(what));
}

// The constants of the "Smart" page: the family's four, and those the model flags add.
ChangeVerdict SmartConstant(const UpsLink& link, Change change, std::string_view name) {
    // Every refusal of one constant gives this same reason, whichever flag was missing.
    const std::string lacks = FamilyName(link) + " keeps no constant " + std::string(name);
    // The 2nd generation lands here for "4" and the symbol constants, and is always refused them.
    if (link.Family != FamilySmart) return No(lacks);
    switch (change) {
        case Change::ConstHash:
            return Only(link.ScModel, lacks);
        case Change::ConstDollar:
            return Only(link.ThirdGen && !link.SurtModel && Answered(link.ConstDollarText), lacks);
        case Change::ConstPercent:
            return Only(link.ThirdGen && Answered(link.ConstPercentText), lacks);
        case Change::ConstCtrlD:
            // Ctrl-D also needs an answered "%", not only its own reply.
            return Only(link.ThirdGen && Answered(link.ConstPercentText) && Answered(link.ConstCtrlDText),
                        lacks);
        case Change::ConstCaret:
            // Elsewhere "^" is the bypass switch.
            return Only(link.ThirdGen && !link.SurtModel && Answered(link.ConstCaretText), lacks);
        default:
            // "0", "4", "5" and "6" need nothing but the Smart family.
            return Yes();
    }
}

}  // namespace

ChangeVerdict UnitKeeps(const UpsLink& link, Change change) {
    const int16_t family = link.Family;
    // This repeats the check in CheckChange, so UnitKeeps also gives a reason when it is called
    // directly.
    if (family == FamilyUnidentified) return No("the unit was not identified");
    const bool smart = family == FamilySmart;
    const bool second = family == FamilySmart2ndGen;
    switch (change) {
        case Change::Const0:
        case Change::Const5:
        case Change::Const6:
            if (second) return OnSecondGen(link, 2, "constants");
            return SmartConstant(link, change,
                                 change == Change::Const0   ? "\"0\""
                                 : change == Change::Const5 ? "\"5\""
                                                            : "\"6\"");
        case Change::Const4:
            return SmartConstant(link, change, "\"4\"");
        case Change::ConstHash:
            return SmartConstant(link, change, "\"#\"");
        case Change::ConstDollar:
            return SmartConstant(link, change, "\"$\"");
        case Change::ConstPercent:
            return SmartConstant(link, change, "\"%\"");
        case Change::ConstCaret:
            return SmartConstant(link, change, "\"^\"");
        case Change::ConstCtrlD:
            return SmartConstant(link, change, "0x04 (Ctrl-D)");
        case Change::ModelCode:
            if (second) return OnSecondGen(link, 2, "model code");
            return Yes();
        case Change::CalibrateInput:
            if (second) return OnSecondGen(link, 2, "input calibration");
            // Every identified family other than the 2nd generation passes here unless it is an SC
            // model.
            return Only(!link.ScModel, "an SC unit has no input-voltage calibration");
        case Change::CalibrateLoad:
            if (second) return OnSecondGen(link, 2, "load calibration");
            return Only(smart, FamilyName(link) + " has no load calibration");
        case Change::CalibrateBattery:
            if (second) return OnSecondGen(link, 2, "battery calibration");
            // The 2nd generation is checked first, so every other family is refused.
            return No("only the 2nd generation has this battery calibration");
        case Change::CycleVoltageSetting:
            if (second) return OnSecondGen(link, 1, "settings");
            return Only(smart || family == FamilySmartNoSerial,
                        FamilyName(link) + " keeps no stored settings");
        case Change::CycleSetting:
        case Change::ResetDefaults:
            if (second) return OnSecondGen(link, 1, "settings");
            return Only(smart, FamilyName(link) + " keeps no stored settings");
        case Change::WriteSerial:
            // The serial-number test comes before the variant test, so a 2nd-generation unit that
            // answers "NA" is refused for that reason.
            if (family == FamilySmartNoSerial || !Answered(link.SerialNumberText)) {
                return No("the unit answers \"NA\" to \"n\": it keeps no serial number");
            }
            if (second) return OnSecondGen(link, 2, "serial number");
            return Yes();
        case Change::WriteManufactureDate:
            if (second) return OnSecondGen(link, 2, "manufacture date");
            return Only(smart, FamilyName(link) + " keeps no manufacture date to write");
        case Change::WriteReplaceDate:
            if (second) return OnSecondGen(link, 1, "battery replacement date");
            return Only(smart, FamilyName(link) + " keeps no battery replacement date to write");
        case Change::WriteUpsId:
            // "c" is the capacitor load on a Back-PRO.
            if (second) return OnSecondGen(link, 1, "identifier");
            return Only(smart, FamilyName(link) + " keeps no identifier to write");
        case Change::WriteSku:
            // Only a third-generation Smart unit gets as far as the Ctrl-B test.
            if (!smart || !link.ThirdGen) return No(FamilyName(link) + " keeps no SKU code");
            // Without a model code of its own under Ctrl-B, "-" after "b" steps the model code.
            return Only(link.ModelCodeViaCtrlB,
                        "on this third-generation unit the write would step the model code, which has no "
                        "Ctrl-B of its own");
    }
    // Every listed change returns inside the switch, so only a value outside the listed changes
    // gets here.
    return No("the change is unknown");
}

ChangeVerdict CheckChange(const UpsLink& link, Change change) {
    if (link.Family == FamilyUnidentified) return No("the unit was not identified");
    const bool settings = change == Change::CycleVoltageSetting || change == Change::CycleSetting ||
                          change == Change::ResetDefaults;
    // Settings changes get past this gate even in the monitor-only dialect, but UnitKeeps still
    // rules on them.
    if (link.AprogMode && !settings) {
        return No("the unit answers in its monitor-only dialect (option slot not empty)");
    }
    return UnitKeeps(link, change);
}

}  // namespace kelvane
