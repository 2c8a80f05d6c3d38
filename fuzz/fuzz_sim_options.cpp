// kelvane-sim's command line and its --answer CMD=TEXT notation. A command line the parser takes gives
// answers that either the unit refuses with a reason, leaving it as it was, or that the unit then sends
// exactly: the expanded text and a line end unless the text brings its own line feed.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "sim/SimUnit.h"
#include "tools/sim/SimOptions.h"

namespace {

using namespace kelvane;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// A text the notation reads back as `bytes`.
std::string Escaped(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (u < 0x20 || u > 0x7E) {
            text += "\\x";
            text += kHex[u >> 4];
            text += kHex[u & 15];
        } else {
            text += c;
        }
    }
    return text;
}

void CheckAnswer(const std::string& command, const std::string& text) {
    std::string why;
    uint8_t byte = 0;
    std::string bytes;
    const bool commandOk = sim::SimUnit::ParseCommand(command, &byte, &why);
    bool lineEnd = true;
    const bool textOk = sim::SimUnit::ParseText(text, &bytes, &why, &lineEnd);
    if (textOk) {
        std::string again;
        Require(sim::SimUnit::ParseText(Escaped(bytes), &again, &why) && again == bytes);
    }

    auto unit = sim::SimUnit::FromPreset(sim::SimUnit::PresetNames().front());
    why.clear();
    if (!unit->OverrideAnswer(command, text, &why)) {
        Require(!(commandOk && textOk) && !why.empty());
        return;
    }
    Require(commandOk && textOk);
    // "1" and the programming mode's "+" and "-" are acted on before the answer; the answer is the override.
    std::string expected = bytes;
    if (lineEnd && !expected.empty() && expected.back() != '\n') expected += "\r\n";
    Require(unit->OnByte(byte) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> args;
    while (input.remaining_bytes() > 0 && args.size() < 16) args.push_back(input.ConsumeRandomLengthString(32));
    simtool::SimOptions options;
    std::string why;
    if (!simtool::ParseSimOptions(args, &options, &why)) {
        Require(!why.empty());
        return 0;
    }
    Require(options.Help || options.List || options.Version || !options.Unit.empty());
    for (const auto& [command, text] : options.Answers) {
        Require(!command.empty());
        CheckAnswer(command, text);
    }
    return 0;
}
