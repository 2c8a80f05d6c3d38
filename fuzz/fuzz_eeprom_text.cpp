// The EEPROM page's texts over arbitrary buffers and link texts: the dump reads back as the buffer it
// shows, the comparison names exactly the addresses that differ with both bytes, and the settings backup
// ends in the sum of what it holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ups/UpsLink.h"
#include "worker/EepromText.h"

namespace {

using namespace kelvane;

// A trap ends the run, so the fuzzer records the input as a crash.
void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Reads the given count of uppercase hex digits starting at at, trapping on a lowercase digit or a
// text too short; "01A0" gives 416.
unsigned HexAt(const std::string& text, std::size_t at, std::size_t digits) {
    Require(at + digits <= text.size());
    unsigned value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[at + i];
        Require((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return value;
}

void CheckDump(const std::array<uint8_t, kEepromSize>& buffer) {
    const std::string text = PlainText(DumpText(buffer));
    constexpr std::size_t kHeading = 54;  // "      00 01 ... 0F\n"
    constexpr std::size_t kRow = 5 + 16 * 3 + 1;
    // A 54-byte heading and then 16 rows of 54 bytes each: a four-digit address, a colon, sixteen
    // times a space and two digits, and a line break, so 54 + 16 * 54 = 918 characters.
    Require(text.size() == kHeading + 16 * kRow);
    for (std::size_t row = 0; row < 16; ++row) {
        const std::size_t at = kHeading + row * kRow;
        Require(HexAt(text, at, 4) == row * 16 && text[at + 4] == ':' && text[at + kRow - 1] == '\n');
        for (std::size_t column = 0; column < 16; ++column) {
            Require(text[at + 5 + column * 3] == ' ');
            // Column c of row r must show byte r * 16 + c; row 2, column 3 is address 0x23.
            Require(HexAt(text, at + 6 + column * 3, 2) == buffer[row * 16 + column]);
        }
    }
}

void CheckComparison(const std::array<uint8_t, kEepromSize>& first, const std::array<uint8_t, kEepromSize>& second) {
    const std::string text = PlainText(ComparisonText(first, second));
    std::size_t at = 0;
    // The longest record, two eight-bit strings included, is 63 characters, so 80 is enough.
    char expected[80];
    for (std::size_t address = 0; address < kEepromSize; ++address) {
        if (first[address] == second[address]) continue;
        auto bits = [](uint8_t byte) {
            std::string b;
            for (int bit = 7; bit >= 0; --bit) b += ((byte >> bit) & 1) ? '1' : '0';
            return b;
        };
        const int length = std::snprintf(expected, sizeof expected,
                                         "Address: %04X\r\n Buffer1 = %02X %s\r\n Buffer2 = %02X %s\r\n",
                                         static_cast<unsigned>(address), first[address], bits(first[address]).c_str(),
                                         second[address], bits(second[address]).c_str());
        // Records follow in address order, back to back, so at walks the text; a missing or extra
        // record fails this compare or the final size check.
        Require(text.compare(at, static_cast<std::size_t>(length), expected) == 0);
        at += static_cast<std::size_t>(length);
    }
    // With no differing byte, the whole text must be this single fixed line.
    if (at == 0) {
        Require(text == "NO Difference found!\r\n");
    } else {
        Require(at == text.size());
    }
}

void CheckBackup(FuzzedDataProvider& input) {
    UpsLink link({}, nullptr);
    for (BoundedText<4>* text : {&link.Const0Text, &link.Const4Text, &link.Const5Text, &link.Const6Text}) {
        *text = input.ConsumeRandomLengthString(8);
    }
    link.SerialNumberText = input.ConsumeRandomLengthString(20);
    link.ModelCodeText = input.ConsumeRandomLengthString(6);
    link.UpsIdText = input.ConsumeRandomLengthString(12);
    link.SensitivityText = input.ConsumeRandomLengthString(6);
    const std::string text = SettingsBackupText(link);
    const std::size_t last = text.rfind('\n');
    Require(last != std::string::npos);
    int32_t sum = 0;
    // The sum covers every byte through the last line break, each as a signed char, so bytes above
    // 0x7F subtract; what follows must be that 32-bit sum in lowercase hex without leading zeros.
    for (std::size_t i = 0; i <= last; ++i) sum += static_cast<int8_t>(text[i]);
    char digits[12];
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(static_cast<uint32_t>(sum)));
    Require(text.substr(last + 1) == digits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::array<uint8_t, kEepromSize> first{};
    std::array<uint8_t, kEepromSize> second{};
    // An input shorter than kEepromSize leaves the rest of first zero.
    const auto a = input.ConsumeBytes<uint8_t>(kEepromSize);
    std::copy(a.begin(), a.end(), first.begin());
    second = first;
    // Mostly a few changed bytes, as between two reads of one unit.
    const int changes = input.ConsumeIntegralInRange<int>(0, 300);
    // Stops once the input runs out, so a short input changes fewer bytes than it asked for.
    for (int i = 0; i < changes && input.remaining_bytes() > 0; ++i) {
        second[input.ConsumeIntegral<uint8_t>()] = input.ConsumeIntegral<uint8_t>();
    }
    CheckDump(first);
    CheckComparison(first, second);
    // The backup runs last, on whatever input is left, so its texts may all be empty.
    CheckBackup(input);
    return 0;
}
