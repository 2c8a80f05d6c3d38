/*
 * Turns kelvane-sim's argument list into a SimOptions and supplies the help text that describes
 * it. ParseSimOptions walks the arguments once, splitting any "--name=value" form, then dispatches
 * on the option name through three local helpers that take a value, a bounded millisecond delay or
 * a valueless flag. Each helper writes the reason into *why when it fails. Number-valued options
 * go through ParseCount, which accepts only a whole decimal string within a given limit. Results
 * build up in a local SimOptions that is moved into *options only after every argument and the
 * final --unit check pass, so a failed parse leaves *options as it was.
 */
#include "tools/sim/SimOptions.h"

#include <charconv>
#include <climits>
#include <cstdint>

namespace kelvane::simtool {

namespace {

// A bound that no test of a time-out needs to pass and that keeps every sum of delays in range.
constexpr uint64_t kMaxDelayMs = 3600000;

// Accepts only digits that fill the whole string: from_chars for an unsigned type rejects a sign
// or leading space, stop == end rejects trailing text such as "12ms", and a value too large for
// uint64_t comes back as an error; for example "3600001" with limit 3600000 parses but fails the
// last test.
bool ParseCount(const std::string& text, uint64_t limit, uint64_t* value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && stop == end && *value <= limit;
}

}  // namespace

// main prints this text verbatim for --help, so the options, defaults and limits it names are what
// the parser below has to match.
std::string SimUsage() {
    return R"(Usage: kelvane-sim --unit NAME [--no-pace] [--latency-ms N] [--late-ms N] [--mute-after K]
                   [--jump N] [--answer CMD=TEXT]... [--alerts-at WHERE] [--link PATH]
                   [--live SEED] [--outage-every S] [--trace FILE]
       kelvane-sim --list
       kelvane-sim --help
       kelvane-sim --version

Serves a simulated unit on a pseudo-terminal that any serial program opens like a real port
(2400 baud, 8N1). The first line of output is the path of that device; then the unit is served
until the program is ended with SIGTERM or SIGINT (Ctrl-C), which also removes the link.

  --unit NAME         the unit to simulate; --list shows the names
  --list              prints the unit names, one a line, and ends
  --no-pace           sends every answer at once instead of at the real 2400-baud rate (one byte
                      per 4.17 ms), which is the default; --pace asks for the default
  --latency-ms N      every answer starts N ms later than one character time (4.17 ms) after its
                      command byte (default 0)
  --late-ms N         delays every answer by a further N ms, so that it arrives after the reader
                      gave up; answers stay in the order of their commands
  --mute-after K      the unit answers K received bytes, then falls silent for good
  --jump N            the N-th calibration step the unit receives makes its reading jump far
                      (40 V, 25 per cent of load, 6 V of battery) instead of one step
  --answer CMD=TEXT   the unit answers CMD with TEXT instead of its own answer (repeatable).
                      CMD: one printable character, "^X" for a control character ("^A" = 0x01,
                      "^M" = carriage return) or "0xNN". TEXT: the answer without its line end,
                      with the escapes \r \n \0 \\ and \xNN; a final \c sends TEXT with no
                      line end; an empty TEXT means no answer.
  --link PATH         also makes a symbolic link PATH to the device (a link left by an earlier
                      run is replaced; any other file there is refused)
  --live SEED         readings drift and jitter as a real unit's do, from the seed given; SIGUSR1
                      then starts a line failure (input 0, on battery, "!") and SIGUSR2 ends it ("$")
  --outage-every S    with --live, a line failure of min(30, S/2) seconds every S seconds
  --trace FILE        records what the unit receives and answers into FILE, one line a command
                      with its time (control characters as ^A, <CR><LF>); FILE is replaced
  --help              shows this text
  --version           shows the program's version

  --alerts-at WHERE   where the alerts of the signals go: "before" the text of the next answer
                      (the default), "after" the line end of the next answer, or "alone", sent at
                      once between answers

Signals: SIGUSR1 sends the alert "!" (line failure), SIGUSR2 the alert "$" (line restored). Numbers are decimal milliseconds up to 3600000.
A bad command line ends with a message on standard error and exit status 1.
)";
}

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions* options, std::string* why) {
    SimOptions parsed;
    bool unitGiven = false;
    bool linkGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only arguments starting with "--" are split, at their first '=', so "--latency-ms=5"
        // gives name "--latency-ms" and value "5", while "-h=x" stays whole and is reported as an
        // unknown option; hasValue records that the value came inline, which stops takeValue from
        // consuming the next argument.
        if (auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        // Without an inline value the next argument is consumed whatever it looks like, so "--unit
        // --list" names the unit "--list"; i is advanced here so the loop does not visit that
        // argument again.
        auto takeValue = [&]() {
            if (hasValue) return true;
            if (i + 1 >= args.size()) {
                *why = name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        // Delays are capped at kMaxDelayMs, which fits in uint32_t, so the narrowing below cannot
        // lose digits; giving the same delay twice keeps the last value.
        auto takeDelay = [&](uint32_t* target) {
            uint64_t number = 0;
            if (!takeValue()) return false;
            if (!ParseCount(value, kMaxDelayMs, &number)) {
                *why = name + ": \"" + value + "\" is not a number of milliseconds from 0 to 3600000";
                return false;
            }
            *target = static_cast<uint32_t>(number);
            return true;
        };
        // A flag refuses an inline value, so "--help=yes" is an error rather than being read as
        // true.
        auto takeFlag = [&](bool* target) {
            if (hasValue) {
                *why = name + " takes no value";
                return false;
            }
            *target = true;
            return true;
        };

        bool ok = true;
        if (name == "--help" || name == "-h") {
            ok = takeFlag(&parsed.Help);
        } else if (name == "--version") {
            ok = takeFlag(&parsed.Version);
        } else if (name == "--trace") {
            ok = takeValue();
            // An empty inline value ("--trace=") counts as missing, and a second --trace is
            // refused rather than replacing the first path.
            if (ok && (value.empty() || !parsed.TracePath.empty())) {
                *why = value.empty() ? name + " needs a value" : name + " is given twice";
                ok = false;
            }
            if (ok) parsed.TracePath = value;
        } else if (name == "--list") {
            ok = takeFlag(&parsed.List);
        } else if (name == "--pace") {
            ok = takeFlag(&parsed.Pace);
        } else if (name == "--no-pace") {
            // The flag is parsed into a local and stored inverted, so --pace and --no-pace may
            // both appear and the last one decides.
            bool unpaced = false;
            ok = takeFlag(&unpaced);
            if (ok) parsed.Pace = !unpaced;
        } else if (name == "--alerts-at") {
            ok = takeValue();
            // Any word other than the three is refused here, which lets main map anything that is
            // neither "after" nor "alone" to the default.
            if (ok && value != "before" && value != "after" && value != "alone") {
                *why = name + ": \"" + value + "\" is not before, after or alone";
                ok = false;
            }
            if (ok) parsed.AlertsAt = value;
        } else if (name == "--unit" || name == "--link") {
            // given refers to the tracking flag of whichever of the two options this is, so a
            // single branch enforces "at most once, never empty" for both --unit and --link.
            bool& given = name == "--unit" ? unitGiven : linkGiven;
            ok = takeValue();
            if (ok && (given || value.empty())) {
                *why = given ? name + " is given twice" : name + " needs a value";
                ok = false;
            }
            if (ok) (name == "--unit" ? parsed.Unit : parsed.LinkPath) = value;
            given = true;
        } else if (name == "--latency-ms") {
            ok = takeDelay(&parsed.LatencyMs);
        } else if (name == "--late-ms") {
            ok = takeDelay(&parsed.LateMs);
        } else if (name == "--mute-after") {
            uint64_t number = 0;
            ok = takeValue();
            // The limit is INT_MAX because MuteAfter is an int; "0" is accepted and, by the usage
            // text, makes the unit answer no byte at all.
            if (ok && !ParseCount(value, INT_MAX, &number)) {
                *why = name + ": \"" + value + "\" is not a count of bytes";
                ok = false;
            }
            parsed.MuteAfter = static_cast<int>(number);
        } else if (name == "--jump") {
            uint64_t number = 0;
            ok = takeValue();
            // Zero is refused because JumpAt 0 means no jump, so steps are counted from 1.
            if (ok && (!ParseCount(value, INT_MAX, &number) || number == 0)) {
                *why = name + ": \"" + value + "\" is not a step number from 1";
                ok = false;
            }
            parsed.JumpAt = static_cast<int>(number);
        } else if (name == "--live" || name == "--outage-every") {
            uint64_t number = 0;
            ok = takeValue();
            // Both options accept up to UINT32_MAX, but only --live turns Live on, so
            // --outage-every given alone stores its period without enabling drifting readings.
            if (ok && !ParseCount(value, UINT32_MAX, &number)) {
                *why = name + ": \"" + value + "\" is not a whole number";
                ok = false;
            }
            (name == "--live" ? parsed.LiveSeed : parsed.OutageEvery) = static_cast<uint32_t>(number);
            parsed.Live = parsed.Live || name == "--live";
        } else if (name == "--answer") {
            ok = takeValue();
            // "==X" overrides the answer to "=" itself; otherwise the first "=" ends CMD.
            std::size_t split = value.rfind("==", 0) == 0 ? 1 : value.find('=');
            if (ok && (split == std::string::npos || split == 0)) {
                *why = "--answer: \"" + value + "\" is not CMD=TEXT";
                ok = false;
            }
            // Answers keep their command-line order and any duplicates, and main hands them to the
            // unit in that order.
            if (ok) parsed.Answers.emplace_back(value.substr(0, split), value.substr(split + 1));
        } else {
            *why =
                name.rfind("-", 0) == 0 ? "unknown option " + name : "unexpected argument \"" + name + "\"";
            ok = false;
        }
        if (!ok) return false;
    }
    // --help, --list and --version need no unit because main answers them before it builds one.
    if (!parsed.Help && !parsed.List && !parsed.Version && parsed.Unit.empty()) {
        *why = "--unit NAME is needed (kelvane-sim --list shows the names)";
        return false;
    }
    *options = std::move(parsed);
    return true;
}

}  // namespace kelvane::simtool
