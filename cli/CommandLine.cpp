/*
 * Turns the argument list into a CommandLine in two stages. The loop sorts each argument into a
 * global option, a command option, the command name or a positional argument. The checks after the
 * loop validate the command's options, the argument count and the port once the command is known.
 * Command options met before the command name go into a pending list, so an early option is
 * accepted for now and rejected later if the chosen command does not declare it. On any mistake
 * the function returns false with a message in *why and leaves *parsed as it was.
 */
#include "cli/CommandLine.h"

#include <charconv>

namespace kelvane::cli {
namespace {

// Accepts only a whole decimal integer that fills the text: "12" gives 12, while "", "12x" and "
// 12" fail, and so does "+5", because from_chars takes no plus sign. A value beyond long long
// fails through ec; on "12x" *value may already hold 12.
bool ParseNumber(const std::string& text, long long* value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

const CommandOption* FindOption(const CommandSyntax* command, std::string_view name) {
    if (command == nullptr) return nullptr;
    for (const CommandOption& option : command->Options) {
        if (option.Name == name) return &option;
    }
    return nullptr;
}

}  // namespace

long long CommandLine::Count(std::string_view option, long long fallback) const {
    const auto it = Options.find(option);
    long long value = fallback;
    // from_chars may already have stored the number read from a prefix (12 for "12x"), so a
    // rejected text puts the fallback back.
    if (it != Options.end() && !ParseNumber(it->second, &value)) value = fallback;
    return value;
}

bool ParseCommandLine(const std::vector<std::string>& args, const std::vector<CommandSyntax>& commands,
                      CommandLine* parsed, std::string* why) {
    CommandLine line;
    const CommandSyntax* command = nullptr;
    // Options of a command may come before its name, so they are checked once the command is known.
    std::vector<std::pair<std::string, std::string>> pending;
    bool portGiven = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only an argument that starts with "--" is split, at its first '=': "--cycles=5" gives
        // "--cycles" and "5", and "--out=a=b" keeps "a=b". "--trace=" sets hasValue with an empty
        // value, which the checks below reject.
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        // A lone "-" is not an option, so it falls through to the command and argument branches.
        const bool isOption = name.size() > 1 && name[0] == '-';

        if (name == "--help" || name == "-h") {
            line.Help = true;
        } else if (name == "--version") {
            line.Version = true;
        } else if (name == "--trace") {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    *why = "--trace needs a file name";
                    return false;
                }
                // The next argument is taken as the value whatever it looks like, and the loop
                // index skips past it.
                value = args[++i];
            }
            if (value.empty() || !line.TracePath.empty()) {
                *why = value.empty() ? "--trace needs a file name" : "--trace is given twice";
                return false;
            }
            line.TracePath = value;
        } else if (name == "--timeouts-only") {
            if (hasValue) {
                *why = "--timeouts-only takes no value";
                return false;
            }
            line.TimeoutsOnly = true;
        } else if (name == "--port") {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    *why = "--port needs a port name";
                    return false;
                }
                value = args[++i];
            }
            if (portGiven) {
                *why = "--port is given twice";
                return false;
            }
            if (value.empty()) {
                *why = "--port needs a port name";
                return false;
            }
            line.Port = value;
            portGiven = true;
        } else if (isOption) {
            // Options may come before the command, so look for the name among every command's.
            const CommandOption* known = FindOption(command, name);
            // The chosen command is searched first, then every command in table order. Whether the
            // option is a switch or takes a value comes from the first command that declares the
            // name.
            for (std::size_t c = 0; known == nullptr && c < commands.size(); ++c) {
                known = FindOption(&commands[c], name);
            }
            if (known == nullptr) {
                *why = "unknown option " + name;
                return false;
            }
            if (known->ValueName.empty() && hasValue) {
                *why = name + " takes no value";
                return false;
            }
            if (!known->ValueName.empty() && !hasValue) {
                if (i + 1 >= args.size()) {
                    *why = name + " needs a value";
                    return false;
                }
                value = args[++i];
            }
            // Held until the loop ends, because the command may not be named yet.
            pending.emplace_back(name, value);
        } else if (command == nullptr) {
            // The first word that is not an option names the command; every later plain word is a
            // positional argument.
            for (const CommandSyntax& known : commands) {
                if (known.Name == name) command = &known;
            }
            if (command == nullptr) {
                *why = "unknown command \"" + name + "\"";
                return false;
            }
            line.Command = name;
        } else {
            line.Arguments.push_back(name);
        }
    }

    // Help and version skip the command, option, argument and port checks, so "--help" alone
    // succeeds. Mistakes found inside the loop still fail first.
    if (line.Help || line.Version) {
        *parsed = std::move(line);
        return true;
    }
    if (command == nullptr) {
        *why = "no command given";
        return false;
    }

    for (auto& [name, value] : pending) {
        const CommandOption* option = FindOption(command, name);
        if (option == nullptr) {
            *why = "unknown option " + name + " for " + line.Command;
            return false;
        }
        // Options is filled as this loop goes, so a second "--cycles" is caught whether it came
        // before or after the command name.
        if (line.Has(name)) {
            *why = name + " is given twice";
            return false;
        }
        // A range of 0 to 0 means free text. Otherwise the value must parse and lie within
        // Min..Max: with 1..1000, both "0" and "5k" fail.
        if (option->Min != 0 || option->Max != 0) {
            long long number = 0;
            if (!ParseNumber(value, &number) || number < option->Min || number > option->Max) {
                *why = name + ": \"" + value + "\" is not a number from " + std::to_string(option->Min) +
                       " to " + std::to_string(option->Max);
                return false;
            }
        }
        line.Options[name] = value;
    }
    // With too many arguments, the first extra one is quoted: a command taking 2 and given 3 names
    // the third.
    if (line.Arguments.size() > command->Arguments) {
        *why = "unexpected argument \"" + line.Arguments[command->Arguments] + "\" for " + line.Command;
        return false;
    }
    if (line.Arguments.size() < command->Arguments) {
        *why = line.Command + " needs " + std::to_string(command->Arguments) + " argument(s)";
        return false;
    }
    // Checked last, so a command that works on files only runs without --port.
    if (!portGiven && command->NeedsPort) {
        *why = "--port PORT is needed";
        return false;
    }
    *parsed = std::move(line);
    return true;
}

}  // namespace kelvane::cli
