// The notation of kelvane-sim --answer CMD=TEXT, shared with the tests that build identification paths.
#include <string>
#include <utility>

#include "sim/SimUnit.h"

namespace kelvane::sim {

namespace {

// Gives 0 to 15 for a digit of either case, and -1 for anything else, which callers test for.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Stores the reason only when the caller asked for one, and always returns false, so a parse can
// end with return Fail(...).
bool Fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

}  // namespace

// A command byte in one of three spellings, told apart by length: one printable character, caret
// notation or 0xNN. Because length 1 is checked first, "^" or "0" alone is that character itself.
bool SimUnit::ParseCommand(const std::string& command, uint8_t* byte, std::string* why) {
    if (command.size() == 1) {
        const auto c = static_cast<unsigned char>(command[0]);
        if (c < 0x20 || c > 0x7E) {
            return Fail(why, "command \"" + command + "\" is not printable; write it as ^X or 0xNN");
        }
        *byte = c;
        return true;
    }
    // Caret notation maps ^@ to ^_ onto 0x00 to 0x1F by subtracting '@': "^c" is uppercased, then
    // 'C' - '@' gives 0x03; ^? is the one exception, 0x7F.
    if (command.size() == 2 && command[0] == '^') {
        char key = command[1];
        if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
        if (key == '?') {
            *byte = 0x7F;
            return true;
        }
        if (key < '@' || key > '_') {
            return Fail(why, "\"" + command + "\" names no control character (^@ to ^_ or ^?)");
        }
        *byte = static_cast<uint8_t>(key - '@');
        return true;
    }
    // For example "0x1b" gives 1 * 16 + 11 = 27.
    if (command.size() == 4 && command[0] == '0' && (command[1] == 'x' || command[1] == 'X')) {
        const int high = HexDigit(command[2]);
        const int low = HexDigit(command[3]);
        if (high < 0 || low < 0) return Fail(why, "\"" + command + "\" is not a hexadecimal byte");
        *byte = static_cast<uint8_t>(high * 16 + low);
        return true;
    }
    // An empty command reaches this point because no branch above matches length 0.
    if (command.empty()) return Fail(why, "the command is empty");
    return Fail(why, "\"" + command + "\" is not one character, ^X or 0xNN");
}

// A null lineEnd means the text is not an answer, so \c is refused. *bytes and *lineEnd are
// written only when the whole text parses; on failure they keep their old values.
bool SimUnit::ParseText(const std::string& text, std::string* bytes, std::string* why, bool* lineEnd) {
    std::string out;
    bool ended = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 1 == text.size()) return Fail(why, "the text ends in a lone backslash");
        const char escape = text[++i];
        switch (escape) {
            case 'r':
                out.push_back('\r');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case '0':
                out.push_back('\0');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case 'c':
                if (lineEnd == nullptr) return Fail(why, "\\c is for answers only");
                // \c adds no byte; it only marks an answer that is sent without its usual line
                // end.
                if (i + 1 != text.size()) return Fail(why, "\\c must end the text");
                ended = false;
                break;
            case 'x': {
                // Bounds are checked before each digit is read, so a text ending in "\x4" fails
                // instead of reading past the end.
                const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
                const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
                if (high < 0 || low < 0) return Fail(why, "\\x needs two hexadecimal digits");
                out.push_back(static_cast<char>(high * 16 + low));
                // Skips both digits; the loop's own increment then moves past the second.
                i += 2;
                break;
            }
            default:
                return Fail(why, std::string("unknown escape \\") + escape +
                                     " (use \\r \\n \\0 \\\\ \\xNN, and \\c at the end)");
        }
    }
    *bytes = std::move(out);
    if (lineEnd != nullptr) *lineEnd = ended;
    return true;
}

}  // namespace kelvane::sim
