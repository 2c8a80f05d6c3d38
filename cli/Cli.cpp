// The command table of kelvane-cli and its driver. Each command is one function that connects through
// the shared Session, does its work and finishes the connection.
#include "cli/Cli.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string_view>

#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"
#include "cli/Json.h"
#include "cli/ProgrammingCommands.h"
#include "cli/Session.h"
#include "cli/UnitFields.h"
#include "files/FileWriter.h"
#include "kelvane/Version.h"
#include "report/ServiceReport.h"
#include "ups/TracingLine.h"

namespace kelvane::cli {
namespace {

using CommandFunction = int (*)(Session&);

struct Command {
    CommandSyntax Syntax;
    std::string_view Summary;  // one line of --help
    CommandFunction Run;
};

// Returns the connection's own status unchanged when connecting fails; otherwise prints the
// identification as one JSON line and leaves the exit status to Finish.
int Identify(Session& session) {
    if (const int status = session.Connect(); status != kExitSuccess) return status;
    JsonObject json;
    AddIdentification(json, session.Link);
    session.Out << json.Str() << "\n" << std::flush;
    return session.Finish();
}

int Poll(Session& session) {
    // The option's table entry bounds N to 1 through 1000000; without --cycles one cycle runs.
    const long long cycles = session.Line.Count("--cycles", 1);
    if (const int status = session.Connect(); status != kExitSuccess) return status;
    UpsLink& link = session.Link;
    for (long long cycle = 1; cycle <= cycles; ++cycle) {
        // The stop is checked only at the start of a cycle, before anything is sent, so a stop
        // never cuts an exchange in half.
        if (session.StopRequested()) return session.EndStopped();
        // Timed with the session's clock, which RunCli takes from the environment when one is
        // given, so the reported cycle_ms can come from a supplied clock.
        const double startMs = session.NowMs();
        // The link's byte counters only grow, so the differences are this cycle's bytes: counters
        // at 100 and 200 before and at 112 and 230 after give bytes_tx 12 and bytes_rx 30.
        const uint64_t sentBefore = link.BytesSent;
        const uint64_t receivedBefore = link.BytesReceived;
        link.RefreshPoll();
        const bool online = link.CheckSmartMode();
        const double cycleMs = session.NowMs() - startMs;

        JsonObject json;
        json.AddInteger("cycle", cycle);
        AddPollReadings(json, link);
        // Online is printed from the link's state, while the decision to stop below uses the
        // check's own return value as well.
        json.AddBool("Online", link.Online)
            .AddBool("LineFailAlert", link.LineFailAlert)
            .AddBool("LineRestoredAlert", link.LineRestoredAlert)
            .AddFixed("cycle_ms", cycleMs, 1)
            .AddInteger("bytes_tx", static_cast<int64_t>(link.BytesSent - sentBefore))
            .AddInteger("bytes_rx", static_cast<int64_t>(link.BytesReceived - receivedBefore));
        session.Out << json.Str() << "\n" << std::flush;
        // The latches report the alerts of one cycle each, as the window's display clears them.
        link.LineFailAlert = false;
        link.LineRestoredAlert = false;

        // The line is printed before this test, so the cycle in which the unit stopped answering
        // still shows its readings; either a failed smart-mode check or a failed link ends the
        // command through LinkLost.
        if (!online || link.LinkFailed()) return session.LinkLost("in poll cycle " + std::to_string(cycle));
    }
    return session.Finish();
}

// The size test comes first, so substr is never asked for a start before the text; the match is
// case-sensitive, so "report.PDF" does not count as a PDF.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Renders a journal written by --journal; talks to no unit.
int Report(Session& session) {
    // at() throws when an option is absent; RunCli checks --journal and --out before it calls
    // Report, and that check must stay ahead of this call.
    const std::string journalPath = session.Line.Options.at("--journal");
    const std::string outPath = session.Line.Options.at("--out");
    // Any other ending is refused before the journal is even opened, so a wrong --out costs no
    // file access.
    const bool pdf = EndsWith(outPath, ".pdf");
    if (!pdf && !EndsWith(outPath, ".html") && !EndsWith(outPath, ".htm")) {
        session.Err << "kelvane-cli: report: --out must name a .pdf or an .html file\n";
        return kExitUsage;
    }
    std::ifstream in(journalPath, std::ios::binary);
    if (!in) {
        session.Err << "The journal cannot be read: " << journalPath << ": " << std::strerror(errno) << "\n";
        return kExitFileFailed;
    }
    // The whole journal is read into memory and handed to ReadJournal as one text, which reports
    // why it cannot parse it.
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<JournalEntry> journal;
    std::string why;
    if (!ReadJournal(text.str(), &journal, &why)) {
        session.Err << "The journal cannot be read: " << journalPath << ": " << why << "\n";
        return kExitFileFailed;
    }
    const std::string note = session.Line.Has("--note") ? session.Line.Options.at("--note") : std::string();
    // The first ten characters of the current journal time stamp are the report's date.
    const std::string html = ServiceReportHtml(journal, note, JournalTimeNow().substr(0, 10));
    bool written = false;
    if (pdf) {
        written = WriteServiceReportPdf(html, outPath, &why);
    } else {
        // The HTML is written whole; on failure the writer's reason is reported the same way as
        // the PDF writer's.
        const FileWriteResult result = WriteFileWhole(outPath, html);
        written = result.Written;
        why = result.Reason;
    }
    if (!written) {
        session.Err << "The report cannot be written: " << outPath << ": " << why << "\n";
        return kExitFileFailed;
    }
    return kExitSuccess;
}

// What --journal appends after a command: the unit as connected, then the command and how it ended.
// A command that ended before it reached the unit leaves nothing to record.
bool AppendJournal(const Session& session, const std::string& path, std::string* why) {
    // Connected is empty when the command ended before reaching the unit; the journal is then left
    // untouched and that counts as success.
    if (!session.Connected) return true;
    if (!AppendToJournalFile(path, *session.Connected, why)) return false;
    // A command that leaves no outcome adds only the record of the unit as connected.
    if (session.Outcome.Ended.empty()) return true;
    JournalEntry entry = session.Outcome;
    entry.Time = JournalTimeNow();
    // Only "eeprom" is journalled as a dump; every other command with an outcome counts as a
    // change.
    entry.Kind = session.Line.Command == "eeprom" ? JournalEntry::Eeprom : JournalEntry::Change;
    entry.What = session.Line.Command;
    // What is the command followed by its arguments, one space before each: "write" with arguments
    // "a" and "b" gives "write a b".
    for (const std::string& argument : session.Line.Arguments) entry.What += " " + argument;
    const std::string_view command = session.Line.Command;
    // For these four commands the value typed is the last argument.
    if (command == "const" || command == "model" || command == "calibrate" || command == "write") {
        entry.Asked = session.Line.Arguments.back();
    }
    if (command == "reset-defaults") {
        // The settings it brought back go with the entry, so the values as left follow them.
        for (const char* member :
             {"UpTransferVoltageText", "LowTransferVoltageText", "NominalOutputVoltageText",
              "SelfTestIntervalText", "ShutdownDelayText", "WakeupDelayText", "SensitivityText",
              "AlarmDelayText", "ReturnThresholdText", "LowBatteryWarningText"}) {
            // ValueOf reads the link's stored text after the command, so the snapshot holds the
            // values as the reset left them.
            entry.Snapshot.emplace_back(member, ValueOf(session.Link, member));
        }
    }
    return AppendToJournalFile(path, entry, why);
}

// The programming-mode commands follow the two of this file.
std::vector<Command> WithProgrammingCommands(std::vector<Command> table) {
    // Appended after identify and poll, so the help lists them in that order and RunCli's lookup
    // finds them in this one table.
    for (const ProgrammingCommand& command : ProgrammingCommands()) {
        table.push_back({command.Syntax, command.Summary, command.Run});
    }
    return table;
}

const std::vector<Command>& Commands() {
    // A function-local static: the table is built once, on the first call, and every later call
    // returns the same vector.
    static const std::vector<Command> commands = WithProgrammingCommands({
        {{"identify", {}, 0},
         "connect, identify the unit and print what it is and every value read, as one JSON object",
         Identify},
        {{"poll", {{"--cycles", "N", "poll cycles to run (1 to 1000000; default 1)", 1, 1000000}}, 0},
         "identify, then run N poll cycles and print one JSON object per cycle",
         Poll},
    });
    return commands;
}

// Shared by every command's syntax and by report, so the option reads the same everywhere.
const CommandOption kJournalOption{"--journal", "FILE", "the service journal", 0, 0};

// Kept out of Commands(): RunCli handles report on its own before any port or trace is set up,
// since it talks to no unit.
const Command kReportCommand{
    {"report",
     {kJournalOption,
      {"--out", "FILE", "the report: FILE.pdf (A4 pages) or FILE.html", 0, 0},
      {"--note", "TEXT", "the technician's note printed with the report", 0, 0}},
     0,
     false},
    "render the service report of a journal written with --journal: the unit, its values as found\n"
    "      and as left, every change with how it ended, and the date",
    Report};

// Every command takes --journal: the unit's commands append to it, report reads it.
std::vector<CommandSyntax> Syntaxes() {
    // Each unit command's syntax is copied and given --journal; report's own syntax already lists
    // it.
    std::vector<CommandSyntax> syntaxes;
    for (const Command& command : Commands()) {
        syntaxes.push_back(command.Syntax);
        syntaxes.back().Options.push_back(kJournalOption);
    }
    syntaxes.push_back(kReportCommand.Syntax);
    return syntaxes;
}

double SteadyNowMs() {
    using namespace std::chrono;
    // The steady clock's epoch has no meaning, only differences do, and it does not jump when the
    // system time is changed.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string CliUsage() {
    std::string usage = R"(Usage: kelvane-cli [--timeouts-only] [--trace FILE] --port PORT COMMAND [OPTIONS]
       kelvane-cli --help
       kelvane-cli --version

Talks to a UPS on a serial port (2400 baud, 8N1) without the window: connects as the window does
(opens the port, checks smart mode, puts the unit into its programming mode and identifies it),
runs the command and ends by sending "R" before it closes the port, as the window does at exit.

Commands:
)";
    // A copy of the table with report added, so the help lists report last.
    std::vector<Command> listed = Commands();
    listed.push_back(kReportCommand);
    for (const Command& command : listed) {
        usage += "  " + std::string(command.Syntax.Name);
        for (const CommandOption& option : command.Syntax.Options) {
            usage += " [" + std::string(option.Name) + " " + std::string(option.ValueName) + "]";
        }
        usage += "\n      " + std::string(command.Summary) + "\n";
        for (const CommandOption& option : command.Syntax.Options) {
            usage += "      " + std::string(option.Name) + " " + std::string(option.ValueName) + ": " +
                     std::string(option.Help) + "\n";
        }
    }
    usage += R"(
Options:
  --port PORT       the serial port: COM1 to COM4, or a device path such as /dev/ttyUSB0 or the
                    path kelvane-sim prints
  --timeouts-only   end every read by the port's time-outs alone, never early at the end of an
                    answer (slower; the answers are the same)
  --trace FILE      records every byte sent and received into FILE, one line an exchange with
                    its time, the command, the answer (control characters as ^A, <CR><LF>),
                    what ended each read (count, line end, interval, total, failed) and the
                    alerts "!" and "$" it carried; FILE is replaced
  --journal FILE    appends to FILE, one JSON object a line, the unit as connected (identity,
                    readings, settings and constants) and the command with the value typed,
                    the value before and after and how it ended; "report" renders it
  --help            shows this text
  --version         shows the program's version

Output (standard output, one JSON object a line; keys are the members' own names):
  identify  "Family" (the family's name, such as "FamilySmart"), the model flags "ThirdGen",
            "SurtModel", "ScModel", "ScRackModel", "SmallModel", "XlModel", "StackModel",
            "ModelCodeViaCtrlB", "HlVariant", "AprogMode", then "RatedPower", "RatedDigits",
            "LegacyVariant" and every text and value the identification read for this family
            ("ModelNameText", "SerialNumberText", "FirmwareText", "InputVoltageValue", ...).
  poll      per cycle: "cycle", every text and value the poll read, "Online" (the smart-mode check
            at the cycle's end), the alert latches "LineFailAlert" and "LineRestoredAlert",
            "cycle_ms" (the cycle's time), "bytes_tx" and "bytes_rx" (bytes sent and received).
  A value the unit was not asked for is left out; one it did not answer is null, its text and its
  number alike; a number carries the decimals of the unit's answer. Keys that are no member's name
  ("cycle", "cycle_ms", "bytes_tx", "bytes_rx", "ended", "steps", "out") are lower case with "_"
  between words.
  Texts are the unit's bytes: anything outside printable ASCII is written as \u00XX.
)";
    usage += ProgrammingOutputHelp();
    usage += R"(
Exit status:
  0  success
  1  usage error (the reason goes to standard error)
  2  the port cannot be opened: "Unable to open COM Port to communicate with UPS" on standard
     error, then the system's reason on the next line
  3  the smart-mode check fails: "Could not establish connection to UPS."
  4  identification failed, or the unit stopped answering during a command (a poll cycle whose
     smart-mode check fails, a loop or re-read left without an answer); no "R" is sent then
  5  a programming-mode change ended without reaching its target ("ended" tells how; a model code
     out of reach is stepped back first), an EEPROM dump with gaps, or the unit takes no such
     change (the window would not offer it; nothing is sent then but "R")
  6  a file could not be written (the reason goes to standard error); an existing file is left as
     it was; for report: the journal cannot be read, or the report cannot be written
  130, 143
     stopped by SIGINT (Ctrl-C) or SIGTERM: a loop or poll ends at its next step, prints what it
     has ("ended": "stopped"), sends "R" when the unit answered last and releases the port; a
     second Ctrl-C ends at once
  141  the output was closed (a pipe whose reader went away): handled as a stop
)";
    return usage;
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliEnvironment& environment) {
    CommandLine line;
    std::string why;
    // Every command line is checked against the full set of syntaxes before anything else; a
    // refusal gives exit status 1.
    if (!ParseCommandLine(args, Syntaxes(), &line, &why)) {
        err << "kelvane-cli: " << why << " (kelvane-cli --help explains the command line)\n";
        return kExitUsage;
    }
    if (line.Help) {
        out << CliUsage();
        return kExitSuccess;
    }
    if (line.Version) {
        out << "kelvane-cli " << kVersion << "\n";
        return kExitSuccess;
    }

    // Report is taken before the trace and before any link is opened, so --trace has no effect on
    // it.
    if (line.Command == kReportCommand.Syntax.Name) {
        if (!line.Has("--journal") || !line.Has("--out")) {
            err << "kelvane-cli: report needs --journal FILE and --out FILE (kelvane-cli --help explains the "
                   "command line)\n";
            return kExitUsage;
        }
        // The link is never opened; it exists only because a Session needs one.
        UpsLink none(environment.Opener, environment.Pauses);
        Session session{none, line, out, err, SteadyNowMs, {}};
        return Report(session);
    }

    LineOpener opener = environment.Opener;
    // Declared before the link, so the link's last close is traced before the log ends.
    std::shared_ptr<TraceLog> trace;
    // The trace file is started before the link exists; when it cannot be opened the program ends
    // with status 6 before the port is touched.
    if (!line.TracePath.empty()) {
        trace = std::make_shared<TraceLog>("the program's side");
        if (!trace->StartFile(line.TracePath, &why)) {
            err << "kelvane-cli: --trace: " << why << "\n";
            return kExitFileFailed;
        }
        opener = TracingOpener(std::move(opener), trace);
    }
    UpsLink link(opener, environment.Pauses);
    // --timeouts-only turns off early completion, so each read ends only by the port's time-outs.
    link.EarlyCompletion = !line.TimeoutsOnly;
    Session session{
        link, line, out, err, environment.NowMs ? environment.NowMs : SteadyNowMs, environment.StopSignal};
    for (const Command& command : Commands()) {
        if (command.Syntax.Name != line.Command) continue;
        const int status = command.Run(session);
        // A loop that ended early on the stop prints "ended": "stopped" and gives 5; the signal's own
        // status tells the caller why.
        const int ended = session.Stopped() && status != kExitLinkLost ? session.StoppedStatus() : status;
        // Without --journal the command's status is returned as is.
        if (!line.Has("--journal")) return ended;
        // The journal is written whatever the command's status, since the entry records how it
        // ended; a failed write turns success into status 6 but leaves an earlier failure, such as
        // 5, as it was.
        if (!AppendJournal(session, line.Options.at("--journal"), &why)) {
            err << "The journal cannot be written: " << line.Options.at("--journal") << ": " << why << "\n";
            return ended == kExitSuccess ? kExitFileFailed : ended;
        }
        return ended;
    }
    return kExitUsage;  // the parser knows only the commands of the table
}

}  // namespace kelvane::cli
