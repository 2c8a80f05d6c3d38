/*
 * Sets up the main window's controls for the unit a UpsLink describes, reading the link and never
 * changing it. The functions work from tables: each Setting row pairs an Act with control names,
 * TextSettings and BarSettings pair a control with a function that reads one link member, and the
 * Apply overloads turn these rows into calls on QtWindowControls in the order written.
 * ApplyStartingState puts back a common base; ApplyFamilyBlock picks one block by the link's
 * Family to choose pages, fill fields and lock what that family cannot change.
 * ApplyModelFlagExtras and ApplyMonitorModeGate then show or hide further parts by model flags and
 * by AprogMode.
 */
#include "ui/FamilySetup.h"

#include <initializer_list>
#include <string_view>

#include "ui/QtWindowControls.h"
#include "ups/AnswerConversions.h"
#include "ups/Capabilities.h"
#include "ups/UpsLink.h"

namespace kelvane {

namespace {

// Each value maps to exactly one QtWindowControls call in the first Apply: enabled state,
// visibility, tab visibility, clearing the text, or the edit background.
enum class Act { On, Off, Show, Hide, TabShow, TabHide, Empty, Grey, White };

// One setting made on a row of controls.
struct Setting {
    // Every control named in the row gets this same act.
    Act What;
    // The names are views into the literals written at the call site.
    std::initializer_list<std::string_view> Controls;
};
using Settings = std::initializer_list<Setting>;

// A control filled from a text member of the link.
struct TextSetting {
    // The control whose text is replaced.
    std::string_view Control;
    // A plain function pointer, so only captureless functions fit; TextOf supplies one for each
    // link member.
    std::string_view (*Text)(const UpsLink&);
};
using TextSettings = std::initializer_list<TextSetting>;

// A progress bar set from a number member of the link.
struct BarSetting {
    // The progress bar to set.
    std::string_view Control;
    // Made by ValueOf; the double is converted to int before it reaches the bar.
    double (*Value)(const UpsLink&);
};
using BarSettings = std::initializer_list<BarSetting>;

// Member is a pointer to a data member of UpsLink whose type offers View(). Each member yields a
// separate function, so no capture is needed.
template <auto Member>
std::string_view TextOf(const UpsLink& ups) {
    // The text is read when Apply runs, not when the table is built, so it reflects the link at
    // that moment.
    return (ups.*Member).View();
}

// Member must be a number member that static_cast can turn into double, such as a float reading.
template <auto Member>
double ValueOf(const UpsLink& ups) {
    // The double form lets int, float and other number members share one BarSetting type.
    return static_cast<double>(ups.*Member);
}

// Rows run in the order given and a later row overrides an earlier one on the same control. For
// example, in Smart2ndGenBlock "ManufactureDate" is made White here, and LegacyVariantSettings
// later switches it on or off by variant.
void Apply(QtWindowControls& controls, Settings settings) {
    for (const Setting& setting : settings) {
        for (std::string_view control : setting.Controls) {
            // The switch has no default: every Act has a case, so an added Act does nothing until
            // a case is written for it.
            switch (setting.What) {
                case Act::On:
                    controls.SetEnabled(control, true);
                    break;
                case Act::Off:
                    controls.SetEnabled(control, false);
                    break;
                case Act::Show:
                    controls.SetVisible(control, true);
                    break;
                case Act::Hide:
                    controls.SetVisible(control, false);
                    break;
                case Act::TabShow:
                    controls.SetTabVisible(control, true);
                    break;
                case Act::TabHide:
                    controls.SetTabVisible(control, false);
                    break;
                case Act::Empty:
                    controls.ClearText(control);
                    break;
                case Act::Grey:
                    controls.SetBackground(control, EditBackground::Grey);
                    break;
                case Act::White:
                    controls.SetBackground(control, EditBackground::White);
                    break;
            }
        }
    }
}

// Sets each control's text from its reader, in table order.
void Apply(const UpsLink& ups, QtWindowControls& controls, TextSettings texts) {
    for (const TextSetting& text : texts) controls.SetText(text.Control, text.Text(ups));
}

// Bars take int; the double from ValueOf goes through TruncateTo<int> first.
void Apply(const UpsLink& ups, QtWindowControls& controls, BarSettings bars) {
    for (const BarSetting& bar : bars) controls.SetBar(bar.Control, TruncateTo<int>(bar.Value(ups)));
}

// The pages a family offers; the others lose their tab.
struct PageSetup {
    // The page made current; in every shown call it is also the first Offered page.
    std::string_view Active;
    // Pages enabled and given a visible tab.
    std::initializer_list<std::string_view> Offered;
    // Pages disabled and without a tab.
    std::initializer_list<std::string_view> Withdrawn;
};

// Pages in neither list keep the state they had before.
void Apply(QtWindowControls& controls, const PageSetup& pages) {
    // Offered first: Qt will not keep a page current whose tab is hidden.
    for (std::string_view page : pages.Offered) {
        controls.SetEnabled(page, true);
        controls.SetTabVisible(page, true);
    }
    // Done between the two loops so the new current page has its tab before any tab is hidden.
    controls.SetActivePage(pages.Active);
    // Withdrawn pages go last, once the current page has moved off them.
    for (std::string_view page : pages.Withdrawn) {
        controls.SetEnabled(page, false);
        controls.SetTabVisible(page, false);
    }
    // Every family block that sets pages also shows and enables the page control and GroupBox7.
    Apply(controls, {{Act::Show, {"PageControl1"}}, {Act::On, {"PageControl1"}}, {Act::Show, {"GroupBox7"}}});
}

// The family blocks force the chart pair "Input & Output": their units report no run time or charge.
void ForceInputOutputCharts(QtWindowControls& controls) {
    // Index and tag are both set to 3 so the selector and the group box agree on the forced pair.
    controls.SetSelectedIndex("Graphics", 3);
    controls.SetTag("GroupBox26", 3);
    // Locked so the user cannot pick another pair; ApplyStartingState enables it again.
    controls.SetEnabled("Graphics", false);
}

// Shared by three places: SmartNoSerialBlock disables the buttons, SmartBlock enables them, and
// LegacyVariantSettings enables them only for variant 1 or 2.
const std::initializer_list<std::string_view> SettingsChangeButtons = {
    "ShutDownDelayChange", "WakeUpDelayChange", "SelfTestChange",      "AlarmDelayChange",
    "ThresholdChange",     "SensitivityChange", "LowBatWarningChange", "ResetAll"};

// Used by both Smart blocks, which show the same input and output voltage fields.
const TextSettings LiveReadingTexts = {
    {"InputVoltage", TextOf<&UpsLink::InputVoltageText>},
    {"OutputVoltage", TextOf<&UpsLink::OutputVoltageText>},
};
// The bar twins of LiveReadingTexts, filled from the number members rather than the text.
const BarSettings LiveReadingBars = {
    {"InputVoltageBar", ValueOf<&UpsLink::InputVoltageValue>},
    {"OutputVoltageBar", ValueOf<&UpsLink::OutputVoltageValue>},
};

// A Smart unit without a serial number offers only the first and last pages. It fills model,
// firmware and voltage texts, and locks and clears the battery pack, temperature and settings
// fields, since this family gets none of them.
void SmartNoSerialBlock(const UpsLink& ups, QtWindowControls& controls) {
    Apply(controls,
          PageSetup{
              "TabSheet1", {"TabSheet1", "TabSheet7"}, {"TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5"}});
    // Called after the pages are set, so the chart selector is locked whatever page is current.
    ForceInputOutputCharts(controls);
    Apply(ups, controls,
          {
              {"Model", TextOf<&UpsLink::ModelNameText>},
              {"Firmware", TextOf<&UpsLink::FirmwareText>},
              {"BatteryVoltageSmart", TextOf<&UpsLink::BatteryVoltageText>},
              {"UpTransferVoltage", TextOf<&UpsLink::UpTransferVoltageText>},
              {"LowTransferVoltage", TextOf<&UpsLink::LowTransferVoltageText>},
              {"OutputVoltageConstant", TextOf<&UpsLink::NominalOutputVoltageText>},
              {"LineFrequency", TextOf<&UpsLink::LineFrequencyText>},
          });
    Apply(ups, controls, LiveReadingTexts);
    Apply(ups, controls, LiveReadingBars);
    // Off comes before Empty for the same fields, so they end up locked and empty; the group boxes
    // hidden here are shown again by ApplyStartingState.
    Apply(controls,
          {
              {Act::Hide, {"ModelConst", "Label5", "SU36G"}},
              {Act::Show, {"Firmware"}},
              {Act::Hide, {"GroupBox1", "GroupBox4", "GroupBox8", "GroupBox14"}},
              {Act::Off,
               {"Temperature", "Label4", "BatSysVolt", "Label16", "BatteryPacks", "BatteryPacksMinus",
                "BatteryPacksPlus"}},
              {Act::Empty, {"BatSysVolt", "Temperature", "BatteryPacks"}},
              {Act::Off, SettingsChangeButtons},
              {Act::Off,
               {"Threshold", "SelfTest", "ShutDownDelay", "WakeUpDelay", "AlarmDelay", "Sensitivity",
                "LowBatWarning", "Label60", "Label61", "Label6", "Label2", "Label15"}},
              {Act::On, {"Label1", "LineFrequency"}},
              {Act::Off, {"ManufactureDate", "BatteriesReplaseDate", "SerialNumber", "ID"}},
              {Act::Grey, {"ManufactureDate", "BatteriesReplaseDate", "SerialNumber", "ID"}},
          });
}

// A full Smart unit keeps its settings page and fills every identity, constant, setting and
// reading field. Battery pack fields, bypass, third-generation fields and ScModel buttons then
// depend on the model flags.
void SmartBlock(const UpsLink& ups, QtWindowControls& controls) {
    Apply(controls,
          PageSetup{
              "TabSheet1", {"TabSheet1", "TabSheet5", "TabSheet7"}, {"TabSheet2", "TabSheet3", "TabSheet4"}});
    // Smart units take up to 14 serial characters; Smart2ndGenBlock allows 8.
    controls.SetMaxLength("SerialNumber", 14);
    Apply(ups, controls,
          {
              {"Model", TextOf<&UpsLink::ModelNameText>},
              {"ManufactureDate", TextOf<&UpsLink::ManufactureDateText>},
              {"BatteriesReplaseDate", TextOf<&UpsLink::BatteryReplaceDateText>},
              {"ID", TextOf<&UpsLink::UpsIdText>},
              {"SerialNumber", TextOf<&UpsLink::SerialNumberText>},
              {"Const0", TextOf<&UpsLink::Const0Text>},
              {"Const4", TextOf<&UpsLink::Const4Text>},
              {"Const5", TextOf<&UpsLink::Const5Text>},
              {"Const6", TextOf<&UpsLink::Const6Text>},
              {"BatSysVolt", TextOf<&UpsLink::NominalBatteryVoltageText>},
              {"BatteryVoltageSmart", TextOf<&UpsLink::BatteryVoltageText>},
              {"UpTransferVoltage", TextOf<&UpsLink::UpTransferVoltageText>},
              {"LowTransferVoltage", TextOf<&UpsLink::LowTransferVoltageText>},
              {"OutputVoltageConstant", TextOf<&UpsLink::NominalOutputVoltageText>},
              {"SelfTest", TextOf<&UpsLink::SelfTestIntervalText>},
              {"LineFrequency", TextOf<&UpsLink::LineFrequencyText>},
              {"ShutDownDelay", TextOf<&UpsLink::ShutdownDelayText>},
              {"WakeUpDelay", TextOf<&UpsLink::WakeupDelayText>},
              {"Sensitivity", TextOf<&UpsLink::SensitivityText>},
              {"LowBatWarning", TextOf<&UpsLink::LowBatteryWarningText>},
              {"AlarmDelay", TextOf<&UpsLink::AlarmDelayText>},
              {"Threshold", TextOf<&UpsLink::ReturnThresholdText>},
              {"RunTime", TextOf<&UpsLink::RunTimeText>},
              {"BatteryCharged", TextOf<&UpsLink::BatteryChargeText>},
          });
    // Run time and charge bars exist only in this block and the 2nd-generation one; the other two
    // force the input and output charts instead.
    Apply(ups, controls,
          {{"RunTimeBar", ValueOf<&UpsLink::RunTimeMinutes>},
           {"BatteryChargedBar", ValueOf<&UpsLink::BatteryChargeValue>}});
    Apply(ups, controls, LiveReadingTexts);
    Apply(ups, controls, LiveReadingBars);
    // Battery system voltage is shown for full Smart units only; the other blocks lock it.
    Apply(controls, {{Act::On, {"BatSysVolt", "Label16"}}});

    // A local table, applied only in the small or stack case below.
    const Settings batteryPackFields = {
        {Act::Off, {"Temperature", "Label4", "BatteryPacks", "BatteryPacksMinus", "BatteryPacksPlus"}}};
    // Small and stack models get the pack and temperature fields locked and cleared. Every other
    // unit gets them enabled and filled from the link.
    if (ups.SmallModel || ups.StackModel) {
        Apply(controls, batteryPackFields);
        Apply(controls, {{Act::Empty, {"Temperature", "BatteryPacks"}}});
    } else {
        Apply(
            controls,
            {{Act::On, {"Temperature", "Label4", "BatteryPacks", "BatteryPacksMinus", "BatteryPacksPlus"}}});
        Apply(ups, controls,
              {{"BatteryPacks", TextOf<&UpsLink::BatteryPacksText>},
               {"Temperature", TextOf<&UpsLink::TemperatureText>}});
    }

    // ByPass is locked for every Smart unit, then opened again just below for SurtModel units.
    Apply(controls, {{Act::On, {"Leds", "Test"}}, {Act::Off, {"ByPass"}}});
    if (ups.SurtModel) controls.SetEnabled("ByPass", true);

    // Without the third generation the firmware text stands in one field, and the SKU field with
    // its caption stays hidden.
    if (!ups.ThirdGen) {
        Apply(controls, {{Act::Hide, {"ModelConst", "Label5", "SU36G"}}, {Act::Show, {"Firmware"}}});
        Apply(ups, controls, {{"Firmware", TextOf<&UpsLink::FirmwareText>}});
    } else {
        // The third generation splits its firmware text: the SKU code has a field of its own and the rest
        // stands in that field's caption.
        Apply(controls, {{Act::Hide, {"Firmware"}}, {Act::Show, {"Label5", "SU36G"}}});
        // Where the model code has no Ctrl-B of its own, the write would step the model code.
        controls.SetEnabled("SU36G", UnitKeeps(ups, Change::WriteSku).Allowed);
        // The caption takes the firmware text, so the SKU field shows the SKU and its label the
        // remainder.
        Apply(ups, controls,
              {{"SU36G", TextOf<&UpsLink::SkuCodeText>}, {"SU36GLabel", TextOf<&UpsLink::FirmwareText>}});
    }

    // Runs after the pack branch, so an ScModel unit ends with BatteryPacks locked and empty even
    // where the else branch above enabled and filled it.
    if (ups.ScModel) {
        Apply(controls,
              {
                  {Act::Hide,
                   {"BatteryVoltageMinus", "BatteryVoltagePlus", "InputVoltagePlus", "InputVoltageMinus",
                    "InputVoltageConstantSmart", "BatteryPacksMinus", "BatteryPacksPlus"}},
                  {Act::Off, {"BatteryPacks"}},
                  {Act::Empty, {"BatteryPacks"}},
              });
    }

    // Comes last and does not touch BatteryPacks, so the ScModel lock above holds.
    Apply(controls, {
                        {Act::On, SettingsChangeButtons},
                        {Act::On,
                         {"LowBatWarning", "Threshold", "SelfTest", "ShutDownDelay", "WakeUpDelay",
                          "AlarmDelay", "Sensitivity", "LineFrequency", "Label1", "Label2", "Label6",
                          "Label15", "Label60", "Label61"}},
                        {Act::On, {"ManufactureDate", "BatteriesReplaseDate", "SerialNumber", "ID"}},
                        {Act::White, {"ManufactureDate", "BatteriesReplaseDate", "SerialNumber", "ID"}},
                    });
}

// A BackPro unit opens on its own page with the chart pair forced. Its five calibration settings
// depend on how many digits the rating has.
void BackProBlock(const UpsLink& ups, QtWindowControls& controls) {
    Apply(controls,
          PageSetup{
              "TabSheet2", {"TabSheet2", "TabSheet7"}, {"TabSheet1", "TabSheet3", "TabSheet4", "TabSheet5"}});
    ForceInputOutputCharts(controls);
    controls.SetMaxLength("SerialNumber", 14);
    // The five calibration fields, kept together so one Act can switch them all.
    const std::initializer_list<std::string_view> settingFields = {"Ratio", "EUTVoltage", "FloatBackPro",
                                                                   "CapasitorLoad", "DCOffset"};
    // The minus and plus buttons for those five fields, switched with them.
    const std::initializer_list<std::string_view> settingButtons = {
        "RatioMinus",       "RatioPlus",          "EUTVoltageMinus",   "EUTVoltagePlus", "FloatBackProMinus",
        "FloatBackProPlus", "CapasitorLoadMinus", "CapasitorLoadPlus", "DCOffsetMinus",  "DCOffsetPlus"};
    // SerialNumber stays editable while the other identity fields are locked and greyed.
    Apply(
        controls,
        {
            {Act::On, {"SerialNumber"}},
            {Act::Empty, {"Ratio", "FloatBackPro", "EUTVoltage", "DCOffset", "CapasitorLoad", "Temperature"}},
            {Act::Show, {"Firmware"}},
            {Act::Hide, {"Label5", "SU36G"}},
            {Act::On, {"ModelMinus", "ModelPlus"}},
            {Act::Off, {"Label1", "Temperature", "Label4", "BatSysVolt", "Label16", "LineFrequency"}},
            {Act::Off, {"ManufactureDate", "BatteriesReplaseDate", "ID"}},
            {Act::Grey, {"ManufactureDate", "BatteriesReplaseDate", "ID"}},
            {Act::On, {"Leds"}},
            {Act::Off, {"Test", "ByPass"}},
        });
    // A four-digit rating has none of the five settings below; the fields stay empty and locked.
    const Act settingsState = ups.RatedDigits == 4 ? Act::Off : Act::On;
    // One Act for fields and buttons alike: RatedDigits 4 locks all fifteen controls, and any
    // other count, say 3, enables them.
    Apply(controls, {{settingsState, settingFields}, {settingsState, settingButtons}});
    // Same test as settingsState, so the fields are filled only when they are enabled; with 4
    // digits they keep the empty text set above.
    if (ups.RatedDigits != 4) {
        Apply(ups, controls,
              {
                  {"FloatBackPro", TextOf<&UpsLink::FloatVoltageText>},
                  {"Ratio", TextOf<&UpsLink::RatioText>},
                  {"EUTVoltage", TextOf<&UpsLink::EutVoltageText>},
                  {"CapasitorLoad", TextOf<&UpsLink::CapacitorLoadText>},
                  {"DCOffset", TextOf<&UpsLink::DcOffsetText>},
              });
    }
    // Readings go to the BackPro-named fields, not to the Smart ones that the live reading tables
    // fill.
    Apply(ups, controls,
          {
              {"Model", TextOf<&UpsLink::ModelNameText>},
              {"Firmware", TextOf<&UpsLink::FirmwareText>},
              {"SerialNumber", TextOf<&UpsLink::SerialNumberText>},
              {"BatteryVoltagePRO", TextOf<&UpsLink::BatteryVoltageText>},
              {"BBDVoltage", TextOf<&UpsLink::BbdVoltageText>},
              {"LoadPercentBackPro", TextOf<&UpsLink::LoadPercentText>},
              {"LoadWBackPro", TextOf<&UpsLink::LoadWattsText>},
              {"InputVoltageBackPro", TextOf<&UpsLink::InputVoltageText>},
              {"OutputVoltageBackPro", TextOf<&UpsLink::OutputVoltageText>},
          });
    // The load, input and output bars follow the number members of the same readings.
    Apply(ups, controls,
          {
              {"LoadBackProBar", ValueOf<&UpsLink::LoadPercentValue>},
              {"InputVoltageBackProBar", ValueOf<&UpsLink::InputVoltageValue>},
              {"OutputVoltageBackProBar", ValueOf<&UpsLink::OutputVoltageValue>},
          });
}

// The second generation's older variants lock what their firmware cannot change; variant 2 is the full
// one. A variant the identification never gives is treated as the most limited.
void LegacyVariantSettings(const UpsLink& ups, QtWindowControls& controls) {
    // Anything other than 1 or 2 becomes 0: a LegacyVariant of 3 or -1 is handled as 0.
    const int variant = ups.LegacyVariant == 1 || ups.LegacyVariant == 2 ? ups.LegacyVariant : 0;
    // Only variant 2 shows the unit's 2nd-generation model code; HexCodeDetection may later
    // replace this text.
    if (variant == 2) controls.SetText("ModelConst", ups.ModelCode2ndText);
    // Variant 2 gets the full set of constants, model code, serial and date fields; the others
    // have them locked.
    const Act full = variant == 2 ? Act::On : Act::Off;
    // Only variant 2 shows the target fields.
    const Act targets = variant == 2 ? Act::Show : Act::Hide;
    // Variants 1 and 2 both get the identity fields, voltage change buttons and settings buttons;
    // variant 0 has all of them locked.
    const Act identity = variant >= 1 ? Act::On : Act::Off;
    Apply(controls, {
                        {full,
                         {"Const02nd", "Const52nd", "Const62nd", "Bat2ndMinus", "ModelConst", "SerialNumber",
                          "ManufactureDate", "Load2ndMinus", "InputVoltage2ndMinus"}},
                        {targets, {"BatSmart2nd", "LoadSmart2nd", "InputVoltageConstantSmart2nd"}},
                        {identity, {"BatteriesReplaseDate", "ID"}},
                        {identity, {"UpVoltageChange2nd", "LowVoltageChange2nd", "OutVoltageChange2nd"}},
                        {identity, SettingsChangeButtons},
                    });
    // Only ever enabled here; for variant 0 the field keeps the state it had before.
    if (variant >= 1) controls.SetEnabled("LowBatWarning", true);
}

// A 2nd-generation Smart unit opens on TabSheet3 with Leds and Test enabled and ByPass locked. It
// fills fields with the 2nd suffix, and the variant settings decide which ones can be edited.
void Smart2ndGenBlock(const UpsLink& ups, QtWindowControls& controls) {
    Apply(controls,
          PageSetup{
              "TabSheet3", {"TabSheet3", "TabSheet5", "TabSheet7"}, {"TabSheet1", "TabSheet2", "TabSheet4"}});
    // This family takes 8 serial characters, against 14 for Smart and BackPro.
    controls.SetMaxLength("SerialNumber", 8);
    // The white backgrounds are set before LegacyVariantSettings, which may then lock some of
    // these fields.
    Apply(controls, {
                        {Act::White, {"ManufactureDate", "BatteriesReplaseDate", "ID"}},
                        {Act::On, {"Temperature", "Label4"}},
                        {Act::Off, {"BatSysVolt", "Label16"}},
                        {Act::Show, {"Firmware"}},
                        {Act::Hide, {"Label5", "SU36G"}},
                        {Act::Off, {"ModelMinus", "ModelPlus"}},
                        {Act::On, {"Leds", "Test"}},
                        {Act::Off, {"ByPass"}},
                    });
    Apply(ups, controls,
          {
              {"Model", TextOf<&UpsLink::ModelNameText>},
              {"Firmware", TextOf<&UpsLink::FirmwareText>},
              {"ManufactureDate", TextOf<&UpsLink::ManufactureDateText>},
              {"BatteriesReplaseDate", TextOf<&UpsLink::BatteryReplaceDateText>},
              {"ID", TextOf<&UpsLink::UpsIdText>},
              {"SerialNumber", TextOf<&UpsLink::SerialNumberText>},
              {"Const02nd", TextOf<&UpsLink::Const0Text>},
              {"Const52nd", TextOf<&UpsLink::Const5Text>},
              {"Const62nd", TextOf<&UpsLink::Const6Text>},
              {"Sensitivity", TextOf<&UpsLink::SensitivityText>},
              {"Temperature", TextOf<&UpsLink::TemperatureText>},
              {"LowBatWarning", TextOf<&UpsLink::LowBatteryWarningText>},
              {"AlarmDelay", TextOf<&UpsLink::AlarmDelayText>},
              {"Threshold", TextOf<&UpsLink::ReturnThresholdText>},
          });
    // Called between the two fill batches; it writes the ModelConst text itself and decides which
    // of the fields filled above stay editable.
    LegacyVariantSettings(ups, controls);
    Apply(ups, controls,
          {
              {"UpVoltage2nd", TextOf<&UpsLink::UpTransferVoltageText>},
              {"LowVoltage2nd", TextOf<&UpsLink::LowTransferVoltageText>},
              {"OutputVoltageConstant2nd", TextOf<&UpsLink::NominalOutputVoltageText>},
              {"SelfTest", TextOf<&UpsLink::SelfTestIntervalText>},
              {"ShutDownDelay", TextOf<&UpsLink::ShutdownDelayText>},
              {"WakeUpDelay", TextOf<&UpsLink::WakeupDelayText>},
              {"LineFrequency", TextOf<&UpsLink::LineFrequencyText>},
              {"BatteryVoltage2nd", TextOf<&UpsLink::BatteryVoltageText>},
              {"RunTime2nd", TextOf<&UpsLink::RunTimeText>},
              {"BatteryCharged2nd", TextOf<&UpsLink::BatteryChargeText>},
              {"LoadPercent2nd", TextOf<&UpsLink::LoadPercentText>},
              {"LoadW2nd", TextOf<&UpsLink::LoadWattsText>},
              {"InputVoltage2nd", TextOf<&UpsLink::InputVoltageText>},
              {"OutputVoltage2nd", TextOf<&UpsLink::OutputVoltageText>},
          });
    Apply(ups, controls,
          {
              {"RunTime2ndBar", ValueOf<&UpsLink::RunTimeMinutes>},
              {"BatteryCharged2ndBar", ValueOf<&UpsLink::BatteryChargeValue>},
              {"Load2ndBar", ValueOf<&UpsLink::LoadPercentValue>},
              {"InputVoltage2ndBar", ValueOf<&UpsLink::InputVoltageValue>},
              {"OutputVoltage2ndBar", ValueOf<&UpsLink::OutputVoltageValue>},
          });
}

}  // namespace

// Undoes the changes the other functions in this file make: it enables Graphics again, shows the
// group boxes and plus and minus buttons the blocks hide, and hides the extra constant fields and
// tabs the later steps may show.
void ApplyStartingState(QtWindowControls& controls) {
    Apply(controls, {
                        {Act::On, {"Graphics", "ModelConst", "BatteryPacks"}},
                        {Act::Show, {"GroupBox1", "GroupBox4", "GroupBox8", "GroupBox14"}},
                    });
    // Buffer1 becomes current before any family block picks its own page.
    controls.SetActivePage("Buffer1");
    // TabSheet8 and TabSheet9 lose their tabs here; ApplyModelFlagExtras and ApplyMonitorModeGate
    // are the only functions in this file that show them.
    Apply(controls,
          {
              {Act::Off, {"CompareEE"}},
              {Act::TabHide, {"TabSheet9", "TabSheet8"}},
              {Act::Hide, {"Const_3", "Const_4", "Const_5", "Const_6", "ConstCTRLD"}},
              {Act::Show,
               {"BatteryVoltageMinus", "BatteryVoltagePlus", "InputVoltagePlus", "InputVoltageMinus",
                "InputVoltageConstantSmart", "BatteryPacksMinus", "BatteryPacksPlus"}},
          });
}

// Families without a case here, FamilyUnidentified among them, leave every control as it was.
void ApplyFamilyBlock(const UpsLink& ups, QtWindowControls& controls) {
    switch (ups.Family) {
        case FamilySmartNoSerial:
            SmartNoSerialBlock(ups, controls);
            break;
        case FamilySmart:
            SmartBlock(ups, controls);
            break;
        case FamilyBackPro:
            BackProBlock(ups, controls);
            break;
        case FamilySmart2ndGen:
            Smart2ndGenBlock(ups, controls);
            break;
        default:
            break;
    }
}

// Reads the model flags independently of Family. One unit can meet several branches, so each adds
// its own fields.
void ApplyModelFlagExtras(const UpsLink& ups, QtWindowControls& controls) {
    if (ups.ScModel) {
        controls.SetVisible("Const_3", true);
        // The field is shown and filled for ScModel units only; nothing here hides it for other
        // units.
        controls.SetText("Const_3", ups.ConstHashText);
    }
    // Any one of the three flags brings the extra constants tab.
    if (ups.SmallModel || ups.ThirdGen || ups.SurtModel) {
        controls.SetTabVisible("TabSheet8", true);
        // The same table kelvane-cli refuses by, so the two offer the same constants.
        const struct {
            Change Which;
            std::string_view Field;
            std::string_view Text;
        } extras[] = {
            {Change::ConstDollar, "Const_4", ups.ConstDollarText},
            {Change::ConstPercent, "Const_5", ups.ConstPercentText},
            {Change::ConstCtrlD, "ConstCTRLD", ups.ConstCtrlDText},
            {Change::ConstCaret, "Const_6", ups.ConstCaretText},
        };
        // Fields are only ever shown here, never hidden, so a constant the unit does not keep is
        // left as it was.
        for (const auto& extra : extras) {
            // UnitKeeps decides per constant; a refused one gets neither visibility nor text.
            if (!UnitKeeps(ups, extra.Which).Allowed) continue;
            controls.SetVisible(extra.Field, true);
            controls.SetText(extra.Field, extra.Text);
        }
    }
    // SurtModel units get TabSheet4 and its group; every other unit has both locked and hidden.
    if (ups.SurtModel) {
        controls.SetTabVisible("TabSheet4", true);
        Apply(controls, {{Act::On, {"TabSheet4", "GroupBox28"}}});
        // The four labels are emptied each time, so no text left from an earlier unit stays.
        for (std::string_view label : {"Label19", "Label20", "Label21", "Label22"})
            controls.SetText(label, "");
        // Only the larger units have the charger pair behind these fields.
        Apply(controls, {{ups.RatedPower >= 3000.0f ? Act::Show : Act::Hide,
                          {"RTminusBatVoltage", "RTplusBatVoltage", "FirstRTminusBatVoltageButton",
                           "FirstRTplusBatVoltageButton", "SecondRTminusBatVoltageButton",
                           "SecondRTplusBatVoltageButton"}}});
    } else {
        // The tab's group and the tab itself are both disabled, and the tab is hidden as well.
        controls.SetEnabled("GroupBox28", false);
        controls.SetTabVisible("TabSheet4", false);
        controls.SetEnabled("TabSheet4", false);
    }
}

// A unit outside AprogMode gets its working group boxes enabled. In AprogMode only GroupBox21 and
// Panel4 are enabled, and the parts that change settings are taken away.
void ApplyMonitorModeGate(const UpsLink& ups, QtWindowControls& controls) {
    if (!ups.AprogMode) {
        Apply(controls,
              {{Act::On,
                {"GroupBox3", "GroupBox20", "GroupBox10", "GroupBox16", "GroupBox1", "GroupBox4", "GroupBox5",
                 "GroupBox21", "GroupBox22", "GroupBox11", "GroupBox13", "GroupBox7", "Panel4"}}});
        // TabSheet9 is shown only once the unit is identified; otherwise it keeps its earlier
        // state.
        if (ups.Family != FamilyUnidentified) controls.SetTabVisible("TabSheet9", true);
        return;
    }
    // Hides TabSheet4 and TabSheet8 even where ApplyModelFlagExtras showed them. The other group
    // boxes are not touched in this branch, so they keep their earlier state.
    Apply(controls, {
                        {Act::On, {"GroupBox21", "Panel4"}},
                        {Act::Hide, {"BatteryVoltageMinus", "BatteryVoltagePlus"}},
                        {Act::TabHide, {"TabSheet4", "TabSheet8"}},
                    });
}

}  // namespace kelvane
