/*
 * Implements the commands that change a unit: const, model, calibrate, cycle, write, eeprom and
 * reset-defaults. Each handler first checks its own arguments and returns the usage status before
 * anything touches the port. It then calls Session::Connect, reads the value as it stands, and
 * asks RefuseUnless whether the unit takes the change, and only then drives the link. The result
 * goes to Out as one JSON object and is mirrored into Session::Outcome through FinishLoop for
 * stepping loops or FinishChange for single exchanges. Session::Finish or Session::LinkLost then
 * gives the exit status.
 */
#include "cli/ProgrammingCommands.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/ExitStatus.h"
#include "cli/Json.h"
#include "cli/Session.h"
#include "files/FileWriter.h"
#include "files/SaveCheck.h"
#include "ups/Capabilities.h"
#include "ups/Drivers.h"

namespace kelvane::cli {
namespace {

// --- Names on the command line --------------------------------------------------------------------------

struct ConstantName {
    // The word given on the command line.
    std::string_view Name;
    Constant Which;
    // The key the value is printed under in the JSON object.
    std::string_view Member;
    std::string_view Command;  // how the unit names it, for messages
};

// The order here is the order Names lists the words in a usage error.
constexpr std::array<ConstantName, 9> kConstants = {{
    {"0", Constant::Zero, "Const0Text", "\"0\""},
    {"4", Constant::Four, "Const4Text", "\"4\""},
    {"5", Constant::Five, "Const5Text", "\"5\""},
    {"6", Constant::Six, "Const6Text", "\"6\""},
    {"hash", Constant::Hash, "ConstHashText", "\"#\""},
    {"dollar", Constant::Dollar, "ConstDollarText", "\"$\""},
    {"percent", Constant::Percent, "ConstPercentText", "\"%\""},
    {"caret", Constant::Caret, "ConstCaretText", "\"^\""},
    {"ctrl-d", Constant::CtrlD, "ConstCtrlDText", "0x04 (Ctrl-D)"},
}};

struct SettingName {
    std::string_view Name;
    Setting Which;
    std::string_view Member;
};

// Name is the command-line word, Member the JSON key of the setting's text.
constexpr std::array<SettingName, 10> kSettings = {{
    {"low-transfer", Setting::LowTransferVoltage, "LowTransferVoltageText"},
    {"up-transfer", Setting::UpTransferVoltage, "UpTransferVoltageText"},
    {"self-test", Setting::SelfTestInterval, "SelfTestIntervalText"},
    {"shutdown-delay", Setting::ShutdownDelay, "ShutdownDelayText"},
    {"wakeup-delay", Setting::WakeupDelay, "WakeupDelayText"},
    {"low-battery-warning", Setting::LowBatteryWarning, "LowBatteryWarningText"},
    {"return-threshold", Setting::ReturnThreshold, "ReturnThresholdText"},
    {"alarm-delay", Setting::AlarmDelay, "AlarmDelayText"},
    {"sensitivity", Setting::Sensitivity, "SensitivityText"},
    {"nominal-output", Setting::NominalOutputVoltage, "NominalOutputVoltageText"},
}};

enum class TextField { Serial, ManufactureDate, ReplaceDate, Id, Sku };

struct TextName {
    std::string_view Name;
    TextField Which;
    std::size_t Width;  // for the serial number the widest; the 2nd generation's is checked once known
};

// The widths come from UpsLink. For the serial number this is only a first bound; the narrower
// width of the 2nd generation is checked after connecting.
constexpr std::array<TextName, 5> kTexts = {{
    {"serial", TextField::Serial, UpsLink::kSerialNumberWidth},
    {"manufacture-date", TextField::ManufactureDate, UpsLink::kDateWidth},
    {"replace-date", TextField::ReplaceDate, UpsLink::kDateWidth},
    {"id", TextField::Id, UpsLink::kUpsIdWidth},
    {"sku", TextField::Sku, UpsLink::kSkuCodeWidth},
}};

template <typename Entry, std::size_t N>
const Entry* Find(const std::array<Entry, N>& entries, std::string_view name) {
    for (const Entry& entry : entries) {
        if (entry.Name == name) return &entry;
    }
    return nullptr;
}

template <typename Entry, std::size_t N>
std::string Names(const std::array<Entry, N>& entries) {
    std::string names;
    // The words joined by single spaces, for the "(one of ...)" part of usage errors.
    for (const Entry& entry : entries) names += (names.empty() ? "" : " ") + std::string(entry.Name);
    return names;
}

int UsageError(Session& session, const std::string& why) {
    session.Err << "kelvane-cli: " << why << " (kelvane-cli --help explains the command line)\n";
    return kExitUsage;
}

bool IsPrintable(std::string_view text) {
    for (char c : text) {
        // Bytes from 0x80 up fail either way: as a signed char they are negative and below 0x20,
        // and as an unsigned char they are above 0x7E.
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// --- Ending a command -----------------------------------------------------------------------------------

std::string_view Explanation(LoopEnd end) {
    // Reached gives an empty text; FinishLoop returns before asking for it in that case.
    switch (end) {
        case LoopEnd::Missed:
            return "the unit's value ended elsewhere than the target";
        case LoopEnd::NoAnswer:
            return "the UPS stopped answering, or answered with no value";
        case LoopEnd::Stopped:
            return "the loop was stopped";
        case LoopEnd::Limit:
            return "the step limit was reached before the target";
        case LoopEnd::Refused:
            return "the unit has no such value; nothing was sent";
        case LoopEnd::Reached:
            break;
    }
    return "";
}

// A loop that ended for want of an answer: a unit that no longer answers the smart-mode check has
// fallen silent, and ends the command as a lost link does, whatever the command; one that still answers
// gave something the loop could not use.
bool FellSilent(Session& session, LoopEnd end) {
    // The short-circuit sends the smart-mode check only after a NoAnswer end, so other ends cost
    // no extra exchange.
    return end == LoopEnd::NoAnswer && !session.Link.CheckSmartMode();
}

// Adds "before", "after", "ended" and "steps", prints the result, closes the connection with "R" and
// gives the status: 5 unless the target was met, 4 when the unit fell silent. `refusal` says why the
// unit has nothing the loop could act on.
int FinishLoop(Session& session, JsonObject& json, const LoopResult& result, const std::string& what,
               const std::string& refusal = {}, const std::string& missed = {}) {
    // A refused loop never moved, so its Value is also the starting value. For the other ends,
    // Before is what was read before the first step.
    session.Outcome.Before = result.Ended == LoopEnd::Refused ? result.Value : result.Before;
    session.Outcome.After = result.Value;
    session.Outcome.Ended = LoopEndName(result.Ended);
    json.AddAnswer("before", result.Ended == LoopEnd::Refused ? result.Value : result.Before)
        .AddAnswer("after", result.Value)
        .AddText("ended", LoopEndName(result.Ended))
        .AddInteger("steps", result.Steps);
    // Flushed before the status is decided, so the object reaches a pipe even when the command
    // then ends as a lost link.
    session.Out << json.Str() << "\n" << std::flush;
    // A lost link takes precedence over every loop end, and Finish is not called on that path.
    if (session.Link.LinkFailed() || FellSilent(session, result.Ended)) {
        return session.LinkLost("during " + what);
    }
    const int status = session.Finish();
    // For any end other than reached, 5 replaces whatever status Finish returned.
    if (result.Ended == LoopEnd::Reached) return status;
    std::string why = std::string(Explanation(result.Ended));
    // The caller's own texts replace the generic explanation, but only for the end they belong to.
    if (result.Ended == LoopEnd::Refused && !refusal.empty()) why = refusal + "; nothing was sent";
    if (result.Ended == LoopEnd::Missed && !missed.empty()) why = missed;
    session.Outcome.Detail = why;
    session.Err << what << ": " << why << " (" << LoopEndName(result.Ended) << ").\n";
    return kExitNotReached;
}

// The unit takes no such change (the window would not offer it): nothing is sent but the closing "R".
// Returns -1 when the change may go ahead.
int RefuseUnless(Session& session, Change change, const std::string& what, std::string_view member,
                 std::string_view before) {
    // Set even when the change is allowed, so the later result is filed under the same member.
    session.Outcome.Member = member;
    const ChangeVerdict verdict = CheckChange(session.Link, change);
    if (verdict.Allowed) return -1;
    session.Outcome.Before = before;
    session.Outcome.After = before;
    session.Outcome.Ended = "refused";
    session.Outcome.Detail = verdict.Reason;
    JsonObject json;
    // reset-defaults passes an empty member, so its object has no member key, only before and
    // after.
    if (!member.empty()) json.AddAnswer(member, before);
    json.AddAnswer("before", before)
        .AddAnswer("after", before)
        .AddText("ended", "refused")
        .AddInteger("steps", 0);
    session.Out << json.Str() << "\n" << std::flush;
    session.Err << what << ": " << verdict.Reason << "; nothing was sent (refused).\n";
    const int status = session.Finish();
    // A refusal that closes cleanly still exits 5; a failing Finish keeps its own status.
    return status == kExitSuccess ? kExitNotReached : status;
}

// A command of one exchange sequence. `answered` is false when the unit's re-read came back empty: it
// stopped answering. `held` is false when it answered but does not hold what was written.
int FinishChange(Session& session, JsonObject& json, std::string_view before, std::string_view after,
                 bool answered, bool held, const std::string& what) {
    // No answer wins over everything. An answer gives reached when it holds what was written, and
    // missed otherwise.
    const LoopEnd end = !answered ? LoopEnd::NoAnswer : held ? LoopEnd::Reached : LoopEnd::Missed;
    session.Outcome.Before = before;
    session.Outcome.After = after;
    session.Outcome.Ended = LoopEndName(end);
    json.AddAnswer("before", before)
        .AddAnswer("after", after)
        .AddText("ended", LoopEndName(end))
        .AddInteger("steps", 1);
    session.Out << json.Str() << "\n" << std::flush;
    // An empty re-read is treated as a lost link even if the link itself reports no failure.
    if (!answered || session.Link.LinkFailed()) return session.LinkLost("during " + what);
    const int status = session.Finish();
    if (held) return status;
    session.Err << what << ": the unit answers \"" << after << "\", not what was written (missed).\n";
    return kExitNotReached;
}

// --- Commands -------------------------------------------------------------------------------------------

int Const(Session& session) {
    // The parser has required exactly two arguments for const, so indexes 0 and 1 exist.
    const ConstantName* constant = Find(kConstants, session.Line.Arguments[0]);
    if (constant == nullptr) {
        return UsageError(session, "unknown constant \"" + session.Line.Arguments[0] + "\" (one of " +
                                       Names(kConstants) + ")");
    }
    const std::optional<std::string> target = HexTarget(session.Line.Arguments[1]);
    if (!target) {
        return UsageError(session,
                          "\"" + session.Line.Arguments[1] + "\" is not one or two hexadecimal digits");
    }
    // Connecting comes after every argument check, so a mistyped name never opens the port.
    if (const int status = session.Connect(); status != kExitSuccess) return status;
    const std::string what = "const " + std::string(constant->Name);
    // Read before RefuseUnless, so a refusal can still report the current value.
    const std::string before(ConstantText(session.Link, constant->Which));
    if (const int refused = RefuseUnless(session, ChangeOf(constant->Which), what, constant->Member, before);
        refused >= 0) {
        return refused;
    }

    const LoopResult result = DriveConstant(session.Link, constant->Which, *target, session.Hooks());
    JsonObject json;
    json.AddAnswer(constant->Member, result.Value);
    return FinishLoop(session, json, result, what);
}

int Model(Session& session) {
    const std::optional<std::string> target = HexTarget(session.Line.Arguments[0]);
    if (!target) {
        return UsageError(session,
                          "\"" + session.Line.Arguments[0] + "\" is not one or two hexadecimal digits");
    }
    if (const int status = session.Connect(); status != kExitSuccess) return status;
    UpsLink& link = session.Link;
    // The 2nd generation keeps the code in its own member and is stepped by its own driver.
    const bool secondGen = link.Family == FamilySmart2ndGen;
    const std::string before = secondGen ? link.ModelCode2ndText.Str() : link.ModelCodeText.Str();
    if (const int refused = RefuseUnless(session, Change::ModelCode, "model",
                                         secondGen ? "ModelCode2ndText" : "ModelCodeText", before);
        refused >= 0) {
        return refused;
    }
    const LoopResult result = secondGen ? DriveModelCode2nd(link, *target, session.Hooks())
                                        : DriveModelCode(link, *target, session.Hooks());
    // The model decides the name, the rating and the flags; read them as they now are.
    bool nameAnswered = true;
    // The model is read again only while the unit still answers. After a NoAnswer end nameAnswered
    // stays true, and FinishLoop reports the loss instead.
    if (result.Ended != LoopEnd::NoAnswer && !link.LinkFailed()) {
        link.ReadModel();
        nameAnswered = !link.ModelNameText.Empty();
        link.ReadFirmware();
    }

    JsonObject json;
    json.AddAnswer(secondGen ? "ModelCode2ndText" : "ModelCodeText", result.Value)
        .AddAnswer("ModelNameText", link.ModelNameText.View())
        .AddFloat("RatedPower", link.RatedPower)
        .AddAnswer("FirmwareText", link.FirmwareText.View());
    // The SKU code is reported only for a 3rd-generation unit.
    if (link.ThirdGen) json.AddAnswer("SkuCodeText", link.SkuCodeText.View());
    if (!nameAnswered) {
        // The code may have moved, but what the unit now is cannot be told: not a success.
        json.AddAnswer("before", result.Before)
            .AddAnswer("after", result.Value)
            .AddText("ended", LoopEndName(LoopEnd::NoAnswer))
            .AddInteger("steps", result.Steps);
        session.Out << json.Str() << "\n" << std::flush;
        return session.LinkLost("reading the model name after the model code");
    }
    std::string missed;
    if (result.Ended == LoopEnd::Missed) {
        // SteppedBack tells the two misses apart. Code "3A" with before "2B" either left the unit
        // back at "2B", or left it at whatever value it stopped on.
        missed = result.SteppedBack ? "the unit cannot take model code " + result.Target +
                                          "; it was left at " + result.Before + ", as it was"
                                    : "the unit stopped at " + result.Value + ", not at " + result.Target +
                                          ", and could not be stepped back to " + result.Before;
    }
    return FinishLoop(session, json, result, "model", {}, missed);
}

int Calibrate(Session& session) {
    const std::string& kind = session.Line.Arguments[0];
    const std::string& reference = session.Line.Arguments[1];
    Calibration which = Calibration::InputVoltage;
    Change change = Change::CalibrateInput;
    // Anything other than load or battery keeps the input defaults, unless it is not "input" at
    // all.
    if (kind == "load") {
        which = Calibration::Load;
        change = Change::CalibrateLoad;
    } else if (kind == "battery") {
        which = Calibration::Battery2nd;
        change = Change::CalibrateBattery;
    } else if (kind != "input") {
        return UsageError(session, "unknown calibration \"" + kind + "\" (one of input load battery)");
    }
    // The reference is capped at 12 characters on top of the decimal check.
    if (!IsDecimalReference(reference) || reference.size() > 12) {
        return UsageError(session, "\"" + reference + "\" is not a reference value such as 230 or 27.40");
    }
    if (const int status = session.Connect(); status != kExitSuccess) return status;
    UpsLink& link = session.Link;
    const std::string what = "calibrate " + kind;
    const std::string_view member = which == Calibration::Load         ? "LoadPercentText"
                                    : which == Calibration::Battery2nd ? "BatteryVoltageText"
                                                                       : "InputVoltageText";
    // The current reading is the "before" value; a refusal prints it as both before and after.
    const std::string reading = which == Calibration::Load         ? link.LoadPercentText.Str()
                                : which == Calibration::Battery2nd ? link.BatteryVoltageText.Str()
                                                                   : link.InputVoltageText.Str();
    if (const int refused = RefuseUnless(session, change, what, member, reading); refused >= 0)
        return refused;

    const LoopResult result = DriveCalibration(link, which, reference, session.Hooks());
    JsonObject json;
    switch (which) {
        case Calibration::InputVoltage:
            json.AddAnswer("InputVoltageText", link.InputVoltageText.View())
                .AddAnswerValue("InputVoltageValue", link.InputVoltageText.View(), link.InputVoltageValue);
            break;
        case Calibration::Load:
            json.AddAnswer("LoadPercentText", link.LoadPercentText.View())
                .AddAnswerValue("LoadPercentValue", link.LoadPercentText.View(), link.LoadPercentValue)
                .AddAnswer("LoadWattsText", link.LoadPercentText.Empty() ? "" : link.LoadWattsText.View())
                .AddAnswerValue("LoadWattsValue", link.LoadPercentText.View(), link.LoadWattsValue);
            break;
        case Calibration::Battery2nd:
            json.AddAnswer("BatteryVoltageText", link.BatteryVoltageText.View())
                .AddAnswerValue("BatteryVoltageValue", link.BatteryVoltageText.View(),
                                link.BatteryVoltageValue)
                .AddAnswer("BatteryStepReply2ndText", link.BatteryStepReply2ndText.View());
            break;
    }
    std::string refusal = "this unit has no " + kind + " calibration";
    // Written as "not greater than zero" so that a NaN rating also picks the rated-power refusal.
    if (which == Calibration::Load && !(link.WattsPerPercent > 0.0f)) {
        refusal = "the unit's model name \"" + link.ModelNameText.Str() +
                  "\" gives no rated power, so its load in watts cannot be read";
    }
    // Used only when the loop ends missed; for the other ends FinishLoop uses its generic
    // explanation.
    const std::string missed =
        "the reading jumped to " + result.Value + "; the calibration stopped short of " + reference;
    return FinishLoop(session, json, result, what, refusal, missed);
}

// The settings of the "Voltage" group; the rest sit on the "Settings" page.
bool IsVoltageSetting(Setting setting) {
    return setting == Setting::LowTransferVoltage || setting == Setting::UpTransferVoltage ||
           setting == Setting::NominalOutputVoltage;
}

int Cycle(Session& session) {
    const SettingName* setting = Find(kSettings, session.Line.Arguments[0]);
    if (setting == nullptr) {
        return UsageError(session, "unknown setting \"" + session.Line.Arguments[0] + "\" (one of " +
                                       Names(kSettings) + ")");
    }
    // Unknown settings are rejected above, before the port is opened.
    if (const int status = session.Connect(); status != kExitSuccess) return status;
    UpsLink& link = session.Link;
    const std::string what = "cycle " + std::string(setting->Name);
    const std::string before(SettingText(link, setting->Which));
    // On a Back-PRO the same letters select calibrated readings, which "-" would move.
    const Change change =
        IsVoltageSetting(setting->Which) ? Change::CycleVoltageSetting : Change::CycleSetting;
    if (const int refused = RefuseUnless(session, change, what, setting->Member, before); refused >= 0)
        return refused;

    const std::string value = CycleSetting(link, setting->Which);
    // The re-read's own answer tells whether the unit answered: a decoded setting (alarm delay,
    // sensitivity) keeps its old text when the answer is missing.
    const bool answered = !link.ReplyText().empty();
    JsonObject json;
    json.AddAnswer(setting->Member, value);
    // A cycle moves one place through the unit's list: whatever it answers is what was asked for.
    return FinishChange(session, json, before, value, answered, true, what);
}

// A text as the unit keeps it: the write pads with spaces.
std::string_view Unpadded(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

int Write(Session& session) {
    const TextName* field = Find(kTexts, session.Line.Arguments[0]);
    const std::string& text = session.Line.Arguments[1];
    if (field == nullptr) {
        return UsageError(
            session, "unknown text \"" + session.Line.Arguments[0] + "\" (one of " + Names(kTexts) + ")");
    }
    // Printability is checked first, so a too-long text with a control byte reports the character
    // rule.
    if (!IsPrintable(text)) return UsageError(session, "the text may hold printable ASCII characters only");
    const auto tooLong = [&](std::size_t width) {
        return UsageError(session, "\"" + text + "\" is longer than the " + std::to_string(width) +
                                       " characters of " + std::string(field->Name));
    };
    // The widest width from the table; a serial number that fits here may still be too long for a
    // 2nd-generation unit.
    if (text.size() > field->Width) return tooLong(field->Width);
    if (const int status = session.Connect(); status != kExitSuccess) return status;
    UpsLink& link = session.Link;
    const std::string what = "write " + std::string(field->Name);

    struct Target {
        Change Gate;
        std::string_view Member;
        std::string Before;
    };
    // Sku leaves the switch and takes the final return, which keeps every path returning a Target.
    const Target target = [&]() -> Target {
        switch (field->Which) {
            case TextField::Serial:
                return {Change::WriteSerial, "SerialNumberText", link.SerialNumberText.Str()};
            case TextField::ManufactureDate:
                return {Change::WriteManufactureDate, "ManufactureDateText", link.ManufactureDateText.Str()};
            case TextField::ReplaceDate:
                return {Change::WriteReplaceDate, "BatteryReplaceDateText",
                        link.BatteryReplaceDateText.Str()};
            case TextField::Id:
                return {Change::WriteUpsId, "UpsIdText", link.UpsIdText.Str()};
            case TextField::Sku:
                break;
        }
        return {Change::WriteSku, "SkuCodeText", link.SkuCodeText.Str()};
    }();
    if (const int refused = RefuseUnless(session, target.Gate, what, target.Member, target.Before);
        refused >= 0) {
        return refused;
    }
    // The unit is known only now. The connection is closed through Finish, whose status is dropped
    // for the usage status.
    if (field->Which == TextField::Serial && text.size() > link.SerialNumberWidth()) {
        session.Finish();
        return tooLong(link.SerialNumberWidth());
    }

    JsonObject json;
    std::string reread;
    switch (field->Which) {
        case TextField::Serial:
            reread = link.WriteSerialNumber(text);
            json.AddAnswer("SerialNumberText", reread);
            break;
        case TextField::ManufactureDate:
            reread = link.WriteManufactureDate(text);
            json.AddAnswer("ManufactureDateText", reread);
            break;
        case TextField::ReplaceDate:
            reread = link.WriteBatteryReplaceDate(text);
            json.AddAnswer("BatteryReplaceDateText", reread);
            break;
        case TextField::Id:
            reread = link.WriteUpsId(text);
            json.AddAnswer("UpsIdText", reread);
            break;
        case TextField::Sku:
            reread = link.WriteSkuCode(text);
            json.AddAnswer("SkuCodeText", reread).AddAnswer("FirmwareText", link.FirmwareText.View());
            break;
    }
    // The SKU code of a revision that begins with "." is empty; the revision shows the unit answered.
    const bool answered = field->Which == TextField::Sku ? !link.FirmwareText.Empty() : !reread.empty();
    // Trailing spaces are ignored on both sides: writing "AB" and reading back "AB      " counts
    // as held.
    const bool held = Unpadded(reread) == Unpadded(text);
    return FinishChange(session, json, target.Before, reread, answered, held, what);
}

int Eeprom(Session& session) {
    const auto out = session.Line.Options.find("--out");
    // The parser accepts "--out=" with an empty value, so the empty name is rejected here.
    if (out == session.Line.Options.end() || out->second.empty()) {
        return UsageError(session, "eeprom needs --out FILE");
    }
    // The file name is checked before connecting, so an unusable path costs no exchange with the
    // unit.
    if (const std::string why = WhyNotSavable(out->second); !why.empty()) {
        session.Err << "The EEPROM dump cannot be written: " << why << "\n";
        return kExitFileFailed;
    }
    if (const int status = session.Connect(); status != kExitSuccess) return status;
    UpsLink& link = session.Link;

    const LoopResult result = ReadEeprom(link, 0, session.Hooks());
    // The file is written before anything is printed, so no object tells of a dump that is not there.
    if (result.Ended == LoopEnd::Reached && !link.LinkFailed()) {
        const std::string_view image(reinterpret_cast<const char*>(link.EepromImage.data()), 256);
        if (const FileWriteResult written = WriteFileWhole(out->second, image); !written.Written) {
            session.Err << "The EEPROM dump cannot be written: " << out->second << ": " << written.Reason
                        << "\n";
            // Closes the connection before reporting the file failure; Finish's status gives way
            // to 6.
            session.Finish();
            return kExitFileFailed;
        }
    }
    JsonObject json;
    json.AddText("out", out->second);
    // The refusal text depends only on whether the unit was identified.
    const std::string refusal = link.Family == FamilyUnidentified
                                    ? "the unit was not identified"
                                    : "on this SC unit \"#\" selects a calibration constant, which an "
                                      "EEPROM read would step 255 times";
    // Steps counts the answers that were bytes, so 250 steps gives "5 of the 255 answers".
    // FinishLoop uses this text only for a missed end.
    const std::string gaps = std::to_string(255 - result.Steps) +
                             " of the 255 answers were no byte, so the dump would not be the unit's; it "
                             "was not written";
    return FinishLoop(session, json, result, "eeprom", refusal, gaps);
}

// The ten settings a factory reset re-reads, in the order it reads them, as one text for "before" and
// "after".
std::string TenSettings(const UpsLink& link) {
    std::string joined;
    for (std::string_view text :
         {link.LowTransferVoltageText.View(), link.UpTransferVoltageText.View(),
          link.NominalOutputVoltageText.View(), link.SelfTestIntervalText.View(),
          link.ShutdownDelayText.View(), link.WakeupDelayText.View(), link.AlarmDelayText.View(),
          link.ReturnThresholdText.View(), link.SensitivityText.View(), link.LowBatteryWarningText.View()}) {
        // Empty texts keep their place between separators: "230||" for a first setting answered
        // and the next two empty.
        joined += (joined.empty() ? "" : "|") + std::string(text);
    }
    return joined;
}

int ResetDefaults(Session& session) {
    if (const int status = session.Connect(); status != kExitSuccess) return status;
    UpsLink& link = session.Link;
    const std::string before = TenSettings(link);
    if (const int refused = RefuseUnless(session, Change::ResetDefaults, "reset-defaults", {}, before);
        refused >= 0) {
        return refused;
    }

    // The count of re-reads that came back without an answer; any nonzero count is reported as no
    // answer.
    const int unanswered = link.ResetToDefaults();
    JsonObject json;
    json.AddAnswer("LowTransferVoltageText", link.LowTransferVoltageText.View())
        .AddAnswer("UpTransferVoltageText", link.UpTransferVoltageText.View())
        .AddAnswer("NominalOutputVoltageText", link.NominalOutputVoltageText.View())
        .AddAnswer("SelfTestIntervalText", link.SelfTestIntervalText.View())
        .AddAnswer("ShutdownDelayText", link.ShutdownDelayText.View())
        .AddAnswer("WakeupDelayText", link.WakeupDelayText.View())
        .AddAnswer("AlarmDelayText", link.AlarmDelayText.View())
        .AddAnswer("ReturnThresholdText", link.ReturnThresholdText.View())
        .AddAnswer("SensitivityText", link.SensitivityText.View())
        .AddAnswer("LowBatteryWarningText", link.LowBatteryWarningText.View());
    // Any re-read without an answer: what the unit now holds is not known.
    return FinishChange(session, json, before, TenSettings(link), unanswered == 0, true, "reset-defaults");
}

}  // namespace

// Summaries go under the command's name in --help; a line break continues at the same indent.
const std::vector<ProgrammingCommand>& ProgrammingCommands() {
    // Built once on first call. Each entry holds the syntax the parser checks, the summary printed
    // under the name in --help, and the handler.
    static const std::vector<ProgrammingCommand> commands = {
        {{"const", {}, 2},
         "NAME HEX: step calibration constant NAME until the unit answers HEX (one or two hexadecimal\n"
         "      digits); NAME: 0 4 5 6 hash dollar percent caret ctrl-d",
         Const},
        {{"model", {}, 1},
         "HEX: step the model code until the unit answers HEX, then read the model name again",
         Model},
        {{"calibrate", {}, 2},
         "input|load|battery VALUE: calibrate the input voltage (V), the load (W) or, on the 2nd\n"
         "      generation, the battery voltage (V) until the unit reads the reference VALUE",
         Calibrate},
        {{"cycle", {}, 1},
         "SETTING: move a stored setting one place through the unit's own list; SETTING: low-transfer\n"
         "      up-transfer self-test shutdown-delay wakeup-delay low-battery-warning return-threshold\n"
         "      alarm-delay sensitivity nominal-output",
         Cycle},
        {{"write", {}, 2},
         "serial|manufacture-date|replace-date|id|sku TEXT: rewrite an identity text of at most 14\n"
         "      (8 on the 2nd generation), 8, 8, 8 and 3 printable characters",
         Write},
        {{"eeprom", {{"--out", "FILE", "the file for the 256 bytes, written whole or not at all", 0, 0}}, 0},
         "read the unit's 256-byte EEPROM into FILE (needed; refused on SC units)",
         Eeprom},
        {{"reset-defaults", {}, 0}, "return the unit's stored settings to the factory's", ResetDefaults},
    };
    return commands;
}

// Describes the keys the programming commands print, for --help; the text is returned as is.
std::string_view ProgrammingOutputHelp() {
    return R"(  const, model, calibrate, cycle, write, reset-defaults
            the value's member ("Const0Text", "ModelCodeText" with "ModelNameText", "RatedPower"
            and "FirmwareText", "InputVoltageValue", "SelfTestIntervalText", "SerialNumberText",
            the ten settings for reset-defaults, ...), then "before" and "after": the value when
            the command began and when it ended (reset-defaults: the ten settings joined by "|"),
            "ended" and "steps": how it ended ("reached"; "missed": the unit settled elsewhere, the
            model code cannot be reached and was stepped back, a calibrated reading jumped, a
            written text did not hold; "no-answer"; "stopped"; "limit": the step limit; "refused":
            the unit takes no such change, as the window would not offer it) and the steps sent.
  eeprom    "out", "ended" and "steps" (the answers that were bytes; 255 for a whole dump).
)";
}

}  // namespace kelvane::cli
