// Which members a refresh fills follows the refresh lists of UpsLinkIdentify.cpp; the tests run every
// preset through both so that a member missing here, or one listed but never read, shows at once.
#include "cli/UnitFields.h"

namespace kelvane::cli {
namespace {

// Every member read as an answer goes out through here, so each ...Text key in the JSON is written
// the same way by AddAnswer; N is only the capacity of the bounded text.
template <std::size_t N>
void Text(JsonObject& json, std::string_view key, const BoundedText<N>& text) {
    json.AddAnswer(key, text.View());
}

// A reading's number beside its text: null with the text, in the text's own decimals.
template <std::size_t N>
void Value(JsonObject& json, std::string_view key, const BoundedText<N>& text, float value) {
    json.AddAnswerValue(key, text.View(), value);
}

// Output and input voltage, each as text then value; both the full refresh and the poll write
// these first for any identified family.
void Measurements(JsonObject& json, const UpsLink& link) {
    Text(json, "OutputVoltageText", link.OutputVoltageText);
    Value(json, "OutputVoltageValue", link.OutputVoltageText, link.OutputVoltageValue);
    Text(json, "InputVoltageText", link.InputVoltageText);
    Value(json, "InputVoltageValue", link.InputVoltageText, link.InputVoltageValue);
}

// Load percentage and the watts derived from it; SmartNoSerial units get neither, in the full
// refresh or in the poll.
void Load(JsonObject& json, const UpsLink& link) {
    Text(json, "LoadPercentText", link.LoadPercentText);
    Value(json, "LoadPercentValue", link.LoadPercentText, link.LoadPercentValue);
    // The watts are worked out from the percentage, so they stand or fall with its answer.
    if (link.LoadPercentText.Empty()) {
        // Both watts keys are still written, as null, so the object keeps the same keys whether or
        // not the percentage answered.
        json.AddNull("LoadWattsText").AddNull("LoadWattsValue");
    } else {
        Text(json, "LoadWattsText", link.LoadWattsText);
        // The watts value is paired with the percentage's text, not the watts text, so it follows
        // the answer that was actually read.
        json.AddAnswerValue("LoadWattsValue", link.LoadPercentText.View(), link.LoadWattsValue);
    }
}

// withBbd is true only from the full refresh; the poll leaves out the BBD voltage and writes the
// rest.
void BackProReadings(JsonObject& json, const UpsLink& link, bool withBbd) {
    Text(json, "FloatVoltageText", link.FloatVoltageText);
    Text(json, "RatioText", link.RatioText);
    Text(json, "EutVoltageText", link.EutVoltageText);
    if (withBbd) Text(json, "BbdVoltageText", link.BbdVoltageText);
    Text(json, "CapacitorLoadText", link.CapacitorLoadText);
    Text(json, "DcOffsetText", link.DcOffsetText);
}

// The four battery voltages of SURT models, written by both the full refresh and the poll whenever
// SurtModel is set.
void SurtReadings(JsonObject& json, const UpsLink& link) {
    Text(json, "RtPlusBatteryVoltageText", link.RtPlusBatteryVoltageText);
    Text(json, "RtMinusBatteryVoltageText", link.RtMinusBatteryVoltageText);
    Text(json, "RtPlus400BatteryVoltageText", link.RtPlus400BatteryVoltageText);
    Text(json, "RtMinus400BatteryVoltageText", link.RtMinus400BatteryVoltageText);
}

void RunTimeAndCharge(JsonObject& json, const UpsLink& link) {
    Text(json, "RunTimeText", link.RunTimeText);
    // An empty run-time answer gives null minutes rather than whatever RunTimeMinutes holds;
    // battery packs below follow the same rule.
    if (link.RunTimeText.Empty()) {
        json.AddNull("RunTimeMinutes");
    } else {
        json.AddInteger("RunTimeMinutes", link.RunTimeMinutes);
    }
    Text(json, "BatteryChargeText", link.BatteryChargeText);
    Value(json, "BatteryChargeValue", link.BatteryChargeText, link.BatteryChargeValue);
}

void BatteryVoltage(JsonObject& json, const UpsLink& link) {
    Text(json, "BatteryVoltageText", link.BatteryVoltageText);
    Value(json, "BatteryVoltageValue", link.BatteryVoltageText, link.BatteryVoltageValue);
}

// The constants identification reads on third-generation and SC units.
void ModelConstants(JsonObject& json, const UpsLink& link) {
    // The "$", "%" and "^" constants belong to third-generation units only, and "^" is left out
    // again for SURT models.
    if (link.ThirdGen) {
        Text(json, "ConstDollarText", link.ConstDollarText);
        Text(json, "ConstPercentText", link.ConstPercentText);
        if (!link.SurtModel) Text(json, "ConstCaretText", link.ConstCaretText);
        // Asked for only when the "%" constant answered "NA"; empty otherwise.
        Text(json, "ConstCtrlDText", link.ConstCtrlDText);
    }
    // Checked separately from ThirdGen, so a unit flagged both ways gets both sets of constants.
    if (link.ScModel) Text(json, "ConstHashText", link.ConstHashText);
}

// What the full refresh reads besides firmware, dates and battery voltage.
void FullRefreshReadings(JsonObject& json, const UpsLink& link) {
    const int16_t family = link.Family;
    // An unidentified unit gets none of these readings; AddIdentification still writes its dates
    // and battery voltage after this returns.
    if (family == FamilyUnidentified) return;
    Measurements(json, link);
    if (family != FamilySmartNoSerial) Load(json, link);
    // BackPro returns right after its own readings, so none of the common settings below are
    // written for it.
    if (family == FamilyBackPro) {
        BackProReadings(json, link, true);
        return;
    }
    // Only FamilySmart has the nominal battery voltage, constant 4 and battery packs; the other
    // families go straight to the common list.
    if (family == FamilySmart) {
        Text(json, "NominalBatteryVoltageText", link.NominalBatteryVoltageText);
        Text(json, "Const4Text", link.Const4Text);
        Text(json, "BatteryPacksText", link.BatteryPacksText);
        if (link.BatteryPacksText.Empty()) {
            json.AddNull("BatteryPacksValue");
        } else {
            json.AddInteger("BatteryPacksValue", link.BatteryPacksValue);
        }
    }
    // Small models leave the temperature out of the full refresh.
    if (!link.SmallModel) Text(json, "TemperatureText", link.TemperatureText);
    if (link.SurtModel) SurtReadings(json, link);
    Text(json, "UpsIdText", link.UpsIdText);
    Text(json, "LowTransferVoltageText", link.LowTransferVoltageText);
    Text(json, "UpTransferVoltageText", link.UpTransferVoltageText);
    Text(json, "Const0Text", link.Const0Text);
    Text(json, "Const5Text", link.Const5Text);
    Text(json, "Const6Text", link.Const6Text);
    Text(json, "NominalOutputVoltageText", link.NominalOutputVoltageText);
    Text(json, "SelfTestIntervalText", link.SelfTestIntervalText);
    Text(json, "ShutdownDelayText", link.ShutdownDelayText);
    Text(json, "WakeupDelayText", link.WakeupDelayText);
    Text(json, "LowBatteryWarningText", link.LowBatteryWarningText);
    Text(json, "AlarmDelayText", link.AlarmDelayText);
    Text(json, "ReturnThresholdText", link.ReturnThresholdText);
    Text(json, "SensitivityText", link.SensitivityText);
    Text(json, "LineFrequencyText", link.LineFrequencyText);
    RunTimeAndCharge(json, link);
}

}  // namespace

// Gives the constant's name for a known family code and an empty view for any other, which
// AddIdentification takes as its cue to write the raw number instead.
std::string_view FamilyName(int16_t family) {
    switch (family) {
        case FamilySmart:
            return "FamilySmart";
        case FamilyBackPro:
            return "FamilyBackPro";
        case FamilySmart2ndGen:
            return "FamilySmart2ndGen";
        case FamilySmartNoSerial:
            return "FamilySmartNoSerial";
        case FamilyUnidentified:
            return "FamilyUnidentified";
        default:
            return {};
    }
}

void AddIdentification(JsonObject& json, const UpsLink& link) {
    const std::string_view family = FamilyName(link.Family);
    if (family.empty()) {
        json.AddInteger("Family", link.Family);
    } else {
        json.AddText("Family", family);
    }
    // The model flags and ratings are written whatever the family, so an unidentified unit still
    // shows what identification set.
    json.AddBool("ThirdGen", link.ThirdGen)
        .AddBool("SurtModel", link.SurtModel)
        .AddBool("ScModel", link.ScModel)
        .AddBool("ScRackModel", link.ScRackModel)
        .AddBool("SmallModel", link.SmallModel)
        .AddBool("XlModel", link.XlModel)
        .AddBool("StackModel", link.StackModel)
        .AddBool("ModelCodeViaCtrlB", link.ModelCodeViaCtrlB)
        .AddBool("HlVariant", link.HlVariant)
        .AddBool("AprogMode", link.AprogMode)
        .AddFloat("RatedPower", link.RatedPower)
        .AddInteger("RatedDigits", link.RatedDigits)
        .AddInteger("LegacyVariant", link.LegacyVariant);

    // Watts per percent, model name and model constants appear only for an identified unit, while
    // serial number and firmware are written in every case.
    const bool identified = link.Family != FamilyUnidentified;
    if (identified) {
        json.AddFloat("WattsPerPercent", link.WattsPerPercent);
        Text(json, "ModelNameText", link.ModelNameText);
    }
    Text(json, "SerialNumberText", link.SerialNumberText);
    Text(json, "FirmwareText", link.FirmwareText);
    // SKU code only on third-generation units.
    if (link.ThirdGen) Text(json, "SkuCodeText", link.SkuCodeText);
    if (identified) ModelConstants(json, link);
    // Readings come after the identity fields, and dates and battery voltage close the object for
    // every family.
    FullRefreshReadings(json, link);
    Text(json, "ManufactureDateText", link.ManufactureDateText);
    Text(json, "BatteryReplaceDateText", link.BatteryReplaceDateText);
    BatteryVoltage(json, link);
}

// The lighter set per poll: by family the measurements, load and a few readings, then battery
// voltage and the SURT and Aprog extras, which apply even to an unidentified unit.
void AddPollReadings(JsonObject& json, const UpsLink& link) {
    const int16_t family = link.Family;
    if (family != FamilyUnidentified) {
        Measurements(json, link);
        // SmartNoSerial units add only the line frequency to the voltages, with no load,
        // temperature or run time.
        if (family == FamilySmartNoSerial) {
            Text(json, "LineFrequencyText", link.LineFrequencyText);
        } else if (family == FamilyBackPro) {
            Load(json, link);
            BackProReadings(json, link, false);
        } else {
            Load(json, link);
            Text(json, "TemperatureText", link.TemperatureText);
            Text(json, "LineFrequencyText", link.LineFrequencyText);
            RunTimeAndCharge(json, link);
        }
    }
    BatteryVoltage(json, link);
    if (link.SurtModel) SurtReadings(json, link);
    // The poll carries the nominal output voltage only in Aprog mode; the full refresh writes it
    // for every identified family but BackPro.
    if (link.AprogMode) Text(json, "NominalOutputVoltageText", link.NominalOutputVoltageText);
}

}  // namespace kelvane::cli
