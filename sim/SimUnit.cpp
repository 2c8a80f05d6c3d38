/*
 * Answers a simulated unit's host bytes one at a time. OnByte records each byte, honours the mute
 * count and gets the answer text from AnswerFor. That text is then replaced by an override or
 * reshaped by a SimLife, and Frame wraps it with queued alerts and a line end. AnswerFor
 * dispatches on the kind of item behind the byte, keeping the last selection, the "1" and "Z"
 * pairs and identity edits; "+" and "-" go to Step. A calibrated reading keeps its unchanging text
 * plus an integer offset, which ParseFixed and FormatFixed turn back into stepped text. The
 * private helpers run under the lock that OnByte takes.
 */
#include "sim/SimUnit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "sim/Presets.h"
#include "sim/SimLife.h"

namespace kelvane::sim {

namespace {

// The buffer holds two digits and the terminator; 0x0A gives "0A".
std::string HexByte(uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// A reading as a whole number of units of its last digit, so that steps neither drift by rounding nor
// depend on the locale a host program may have set.
struct FixedPoint {
    long long Units = 0;
    int Decimals = 0;
};

// Only a leading sign, one point and digits are accepted; a second point, a space, a later sign or
// a text without digits gives nullopt. For example, "032.7" gives Units 327 and Decimals 1.
std::optional<FixedPoint> ParseFixed(const std::string& text) {
    FixedPoint value;
    bool negative = false;
    bool point = false;
    bool digits = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 0 && (c == '-' || c == '+')) {
            negative = c == '-';
        } else if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9' && value.Units < 100'000'000'000LL) {
            value.Units = value.Units * 10 + (c - '0');
            if (point) ++value.Decimals;
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    if (negative) value.Units = -value.Units;
    return value;
}

// Zero-padded to the width the unit answers in, as "032.7".
std::string FormatFixed(long long units, int decimals, std::size_t width) {
    // Worked example: units 327, decimals 1, width 5 gives "327", then "32.7", then "032.7". Units
    // -5, decimals 1, width 4 gives "05", then "0.5", then "-0.5".
    std::string digits = std::to_string(units < 0 ? -units : units);
    // Guarantees a digit in front of the point, so 5 with one decimal becomes "0.5" rather than
    // ".5".
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    // The sign takes one place of the width; a width too small for the digits gives no padding,
    // and the text comes out wider.
    const std::size_t room = width > (units < 0 ? 1u : 0u) ? width - (units < 0 ? 1u : 0u) : 0;
    if (digits.size() < room) digits.insert(0, room - digits.size(), '0');
    return (units < 0 ? "-" : "") + digits;
}

long long PowerOfTen(int exponent) {
    long long value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

}  // namespace

// Only differences between values mean anything; a steady clock keeps a change of the wall clock
// from shortening or faking the "1" pair's pause.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<std::string> SimUnit::PresetNames() {
    return PresetNameList();
}

std::unique_ptr<SimUnit> SimUnit::FromPreset(const std::string& name) {
    auto definition = PresetDefinition(name);
    if (!definition) return nullptr;
    return std::make_unique<SimUnit>(std::move(*definition));
}

SimUnit::SimUnit(Definition definition) : def_(std::move(definition)) {}

// Both parts are parsed before locking, so a malformed one leaves the unit unchanged; a second
// override for the same byte replaces the first.
bool SimUnit::OverrideAnswer(const std::string& command, const std::string& text, std::string* why) {
    uint8_t byte = 0;
    Override answer;
    if (!ParseCommand(command, &byte, why) || !ParseText(text, &answer.Text, why, &answer.LineEnd))
        return false;
    std::lock_guard lock(mutex_);
    overrides_[byte] = std::move(answer);
    return true;
}

void SimUnit::SetMuteAfter(int commands) {
    std::lock_guard lock(mutex_);
    // Every negative count becomes -1, which OnByte never counts down; 0 silences the next byte.
    answersLeft_ = commands < 0 ? -1 : commands;
}

void SimUnit::SetJumpAt(int step) {
    std::lock_guard lock(mutex_);
    // A step of 0 or less stores 0, which StepReading reads as no jump to come.
    jumpIn_ = step > 0 ? step : 0;
}

void SimUnit::InjectAlert(char alert, AlertTiming timing) {
    std::lock_guard lock(mutex_);
    switch (timing) {
        case AlertTiming::BeforeAnswer:
            pendingAlerts_.push_back(alert);
            break;
        case AlertTiming::AfterAnswer:
            trailingAlerts_.push_back(alert);
            break;
        case AlertTiming::OnItsOwn:
            unprompted_.push_back(alert);
            break;
    }
}

std::string SimUnit::TakeUnprompted() {
    std::lock_guard lock(mutex_);
    // A silent unit keeps its unprompted alerts queued rather than discarding them.
    if (answersLeft_ == 0) return {};
    return std::exchange(unprompted_, {});
}

std::string SimUnit::OnByte(uint8_t byte, std::optional<int64_t> atMs) {
    std::lock_guard lock(mutex_);
    // Dropping the older half at once keeps the cost of a byte constant.
    if (received_.size() >= 2 * kReceivedKept) {
        // At 131072 stored bytes the oldest half goes at once, leaving the last 65536 before this
        // byte is appended.
        received_.erase(received_.begin(), received_.end() - static_cast<std::ptrdiff_t>(kReceivedKept));
    }
    received_.push_back(byte);
    // Stored for every byte, so a byte given without a time clears it and AnswerFor then skips the
    // pause check.
    now_ = atMs;
    // A muted byte changes no state and flushes no alerts.
    if (answersLeft_ == 0) return {};
    if (answersLeft_ > 0) --answersLeft_;

    // Taken before AnswerFor, which may end the edit on this very byte; the last character of a
    // write must still be echoed unshaped.
    const bool editCharacter = editing_;
    std::string text = AnswerFor(byte);
    bool lineEnd = true;
    // AnswerFor has already acted on the byte, so an override changes only what is sent.
    if (auto it = overrides_.find(byte); it != overrides_.end()) {
        text = it->second.Text;
        lineEnd = it->second.LineEnd;
    } else if (life_ && !editCharacter) {
        text = life_->Shape(byte, text);
    }
    // If the answer is empty, Frame leaves these alerts queued for the next answer.
    if (life_) pendingAlerts_ += life_->TakeAlerts();
    return Frame(std::move(text), lineEnd);
}

void SimUnit::SetLife(std::shared_ptr<SimLife> life) {
    std::lock_guard lock(mutex_);
    life_ = std::move(life);
}

// Acts on one command byte and returns the text of the answer, without alerts and line end; empty
// when the unit does not answer.
std::string SimUnit::AnswerFor(uint8_t byte) {
    // Every byte clears both pair flags, so any other byte between two "1"s or two "Z"s breaks the
    // pair; the copies say whether this byte completes one.
    const bool secondOne = pendingOne_;
    pendingOne_ = false;
    const bool secondZ = pendingZ_;
    pendingZ_ = false;

    // While editing, every byte, "+" and "-" included, is a character of the text.
    if (editing_) return EditCharacter(byte);
    if (byte == '+' || byte == '-') return Step(byte);

    auto it = def_.Items.find(byte);
    const bool stepsAnother = it != def_.Items.end() && (it->second.Kind == ItemKind::FixedStep ||
                                                         it->second.Kind == ItemKind::OneWayStep);
    // The step commands leave the selection alone, so FixedStep can check that its constant was
    // named just before it. An unknown byte becomes the selection, and a later "+" or "-" is then
    // answered with UnknownAnswer.
    if (!stepsAnother) selected_ = byte;
    if (it == def_.Items.end()) return def_.AnswersUnknown ? def_.UnknownAnswer : std::string();
    Item& item = it->second;
    switch (item.Kind) {
        case ItemKind::Fixed:
        case ItemKind::Text:
            return item.Text;
        case ItemKind::Reading:
            return ReadingText(item);
        case ItemKind::Constant:
        case ItemKind::Register:
            return HexByte(item.Byte);
        case ItemKind::EepromStart:
            eepromAddress_ = item.Byte;
            return HexByte(item.Byte);
        case ItemKind::Setting:
            // Taking Choice modulo the count makes an out-of-range index still name a value.
            return item.Choices.empty() ? std::string() : item.Choices[item.Choice % item.Choices.size()];
        case ItemKind::ProgramEntry:
            // The host sends "1", waits, sends "1"; only the second one is answered. One that follows
            // too soon is not the second of the pair but a new first.
            if (!secondOne || (now_ && firstOneAt_ && *now_ - *firstOneAt_ < kProgramEntryPauseMs)) {
                pendingOne_ = true;
                firstOneAt_ = now_;
                return {};
            }
            programming_ = true;
            return item.Text;
        case ItemKind::Bypass:
            inBypass_ = !inBypass_;
            return inBypass_ ? "BYP" : "INV";
        case ItemKind::ModelCodeStep:
            return StepModelCode(+1);
        case ItemKind::ModelCode:
            return HexByte(def_.Model.Code);
        case ItemKind::ModelName:
            return ModelNameNow(item);
        case ItemKind::FixedStep: {
            auto constant = def_.Items.find(item.Byte);
            if (!programming_ || selected_ != item.Byte || constant == def_.Items.end()) {
                return def_.UnknownAnswer;
            }
            // The byte wraps, so 0xFF steps to 00.
            ++constant->second.Byte;
            return HexByte(constant->second.Byte);
        }
        case ItemKind::OneWayStep: {
            auto reading = def_.Items.find(item.Byte);
            if (!programming_ || reading == def_.Items.end()) return def_.UnknownAnswer;
            StepReading(reading->second, -1, true);
            return "OK";
        }
        case ItemKind::Action:
            // A third "Z" finds pendingZ_ already cleared and starts a new pair.
            if (byte == 'Z') {
                // The pair stores what was changed and restarts the unit's controller, which leaves
                // the programming mode.
                if (secondZ) {
                    programming_ = false;
                } else {
                    pendingZ_ = true;
                }
                return "Z";
            }
            return Act(byte);
    }
    return {};
}

// "z" restores every setting to its default choice, "R" leaves the programming mode, and any other
// action is acknowledged "OK" without a change.
std::string SimUnit::Act(uint8_t command) {
    switch (command) {
        case 'z':
            for (auto& [unused, item] : def_.Items) {
                if (item.Kind == ItemKind::Setting) item.Choice = item.DefaultChoice;
            }
            return "OK";
        case 'R':
            programming_ = false;
            return "BYE";
        default:
            return "OK";
    }
}

std::string SimUnit::Step(uint8_t step) {
    const int direction = step == '+' ? +1 : -1;
    auto it = def_.Items.find(selected_);
    // Outside the programming mode, or when the last named byte has no item, steps get the unknown
    // answer.
    if (!programming_ || it == def_.Items.end()) return def_.UnknownAnswer;
    Item& item = it->second;
    switch (item.Kind) {
        case ItemKind::Constant:
            item.Byte = static_cast<uint8_t>(item.Byte + direction);
            return HexByte(item.Byte);
        case ItemKind::ModelCode:
            return StepModelCode(direction);
        case ItemKind::Text:
            // Without a query of its own, the model code is stepped after "b", the firmware query.
            if (selected_ == 'b' && def_.Items.count(0x02) == 0 && def_.Model.EepromAddress >= 0) {
                return StepModelCode(direction);
            }
            // Only "-" opens a write; its "-" answer is the echo, and the following bytes go to
            // EditCharacter.
            if (direction > 0) return def_.UnknownAnswer;
            editing_ = true;
            edited_.clear();
            return "-";
        case ItemKind::Reading:
            return StepReading(item, direction, false);
        case ItemKind::Setting: {
            if (item.Choices.empty()) return def_.UnknownAnswer;
            const std::size_t count = item.Choices.size();
            // With three choices and Choice 0, "-" gives (0+1)%3 = 1 and "+" gives (0+2)%3 = 2,
            // the previous value with wrap.
            item.Choice = (item.Choice % count + (direction < 0 ? 1 : count - 1)) % count;
            if (def_.LongDialect && selected_ != 'o') return LongAnswer(item.Choices[item.Choice]);
            return "OK";
        }
        case ItemKind::EepromStart:
            // The walk only moves forward; the address byte wraps from FF to 00, and each step
            // answers the image byte at the new address.
            if (direction < 0) return def_.UnknownAnswer;
            ++eepromAddress_;
            return HexByte(Image()[eepromAddress_]);
        default:
            return def_.UnknownAnswer;
    }
}

// A calibrated reading: steps of one unit of its last digit, within 64 steps either way of where it
// started (a one-way step wraps round instead), unless this is the step that jumps.
std::string SimUnit::StepReading(Item& item, int direction, bool oneWay) {
    // The text never changes; only Offset moves, so the parse always starts from the same base.
    const std::optional<FixedPoint> base = ParseFixed(item.Text);
    if (item.Steps == StepReply::None || !base) return def_.UnknownAnswer;
    constexpr int kReach = 64;
    // Only steps that reach this point count towards the jump: those on a reading that takes steps
    // and whose text parses.
    if (jumpIn_ > 0 && --jumpIn_ == 0) {
        // Turns JumpSize into steps of the last digit: 1.5 with two decimals is 150 steps; a
        // JumpSize of 0 is ten steps. The +0.5 rounds to the nearest step.
        const double size =
            item.JumpSize > 0 ? item.JumpSize * static_cast<double>(PowerOfTen(base->Decimals)) : 10.0;
        const int steps = static_cast<int>(size + 0.5);
        // A one-way jump ignores direction and always goes up.
        item.Offset += oneWay ? steps : direction * steps;
    } else if (oneWay) {
        // The one-way offset runs from -64 to 63: one step below -64 wraps to 63.
        item.Offset = item.Offset - 1 < -kReach ? kReach - 1 : item.Offset - 1;
    } else {
        // At the end of its reach the reading stays; a jump may have carried it past, and then it
        // still steps back.
        const int next = item.Offset + direction;
        if (next >= -kReach && next < kReach) {
            item.Offset = next;
        } else if ((next < -kReach) != (direction < 0)) {
            item.Offset = next;
        }
    }
    switch (item.Steps) {
        case StepReply::Value:
            return ReadingText(item);
        case StepReply::Count:
            return def_.LongDialect ? LongAnswer(ReadingText(item)) : ReadingText(item);
        default:
            return "OK";
    }
}

std::string SimUnit::StepModelCode(int direction) {
    ModelCodes& model = def_.Model;
    // Without names, all 256 codes take part. With First 0x10, four names and Code 0x13, "+" gives
    // index 3, then next 0, then Code 0x10. A code outside the range is folded in by index %
    // count.
    const int count = model.Names.empty() ? 256 : static_cast<int>(model.Names.size());
    const int index = (static_cast<int>(model.Code) - model.First + 256) % 256;
    const int next = ((index % count) + direction + count) % count;
    model.Code = static_cast<uint8_t>(model.First + next);
    return HexByte(model.Code);
}

std::string SimUnit::ModelNameNow(const Item& item) const {
    const ModelCodes& model = def_.Model;
    // A code with no name gives the item's own text.
    const auto index = static_cast<std::size_t>((model.Code - model.First + 256) % 256);
    return index < model.Names.size() ? model.Names[index] : item.Text;
}

// An identity write: every byte is a character, echoed; the field is taken once it is full.
std::string SimUnit::EditCharacter(uint8_t byte) {
    auto it = def_.Items.find(selected_);
    if (it == def_.Items.end()) {
        editing_ = false;
        return def_.UnknownAnswer;
    }
    Item& item = it->second;
    edited_.push_back(static_cast<char>(byte));
    if (edited_.size() >= item.Width) {
        // A field narrower than the text (the SKU code in front of the firmware) keeps the rest.
        item.Text = edited_ + (item.Text.size() > item.Width ? item.Text.substr(item.Width) : std::string());
        editing_ = false;
    }
    // Each character is echoed alone, and Frame adds the line end.
    return std::string(1, static_cast<char>(byte));
}

std::string SimUnit::ReadingText(const Item& item) const {
    const std::optional<FixedPoint> base = ParseFixed(item.Text);
    // An unmoved reading keeps its exact text, whatever its form.
    if (item.Offset == 0 || !base) return item.Text;
    // The original text's length is the width, so a stepped reading keeps its zero padding.
    return FormatFixed(base->Units + item.Offset, base->Decimals, item.Text.size());
}

// The long dialect's acknowledgement: "OK" and the value in four places.
std::string SimUnit::LongAnswer(const std::string& value) const {
    // Keeps the last four characters or right-aligns in blanks: "12" gives "OK  12", and "109.45"
    // gives "OK9.45".
    std::string field =
        value.size() >= 4 ? value.substr(value.size() - 4) : std::string(4 - value.size(), ' ') + value;
    return "OK" + field;
}

std::string SimUnit::Frame(std::string text, bool lineEnd) {
    // No answer leaves both alert queues waiting for the next one.
    if (text.empty()) return {};
    std::string answer = std::exchange(pendingAlerts_, {});
    answer += text;
    // An answer that already ends in a line feed gets no carriage return and line feed added.
    if (lineEnd && answer.back() != '\n') answer += "\r\n";
    answer += std::exchange(trailingAlerts_, {});
    return answer;
}

const std::vector<uint8_t>& SimUnit::Received() const {
    return received_;
}

std::string SimUnit::Name() const {
    std::lock_guard lock(mutex_);
    return def_.Name;
}

bool SimUnit::InProgrammingMode() const {
    std::lock_guard lock(mutex_);
    return programming_;
}

std::array<uint8_t, 256> SimUnit::Eeprom() const {
    std::lock_guard lock(mutex_);
    return Image();
}

// Layers are applied in order: base bytes, then the model code, then the items in command order,
// so a later item sharing an address wins.
std::array<uint8_t, 256> SimUnit::Image() const {
    auto image = def_.EepromBase;
    if (def_.Model.EepromAddress >= 0 && def_.Model.EepromAddress <= 255) {
        image[static_cast<std::size_t>(def_.Model.EepromAddress)] = def_.Model.Code;
    }
    for (const auto& [command, item] : def_.Items) {
        if (item.EepromAddress < 0 || item.EepromAddress > 255) continue;
        const auto address = static_cast<std::size_t>(item.EepromAddress);
        switch (item.Kind) {
            case ItemKind::Constant:
                image[address] = item.Byte;
                break;
            case ItemKind::Setting:
                // The EEPROM holds the index of the choice, not its text.
                image[address] = static_cast<uint8_t>(item.Choice);
                break;
            case ItemKind::Text:
                // The field is padded with blanks, as the unit pads a write.
                for (std::size_t i = 0; i < item.Width && address + i < image.size(); ++i) {
                    image[address + i] = i < item.Text.size() ? static_cast<uint8_t>(item.Text[i]) : ' ';
                }
                break;
            default:
                break;
        }
    }
    return image;
}

const Item* SimUnit::Find(uint8_t command) const {
    std::lock_guard lock(mutex_);
    auto it = def_.Items.find(command);
    // The pointer stays valid because map nodes do not move, but what it points at changes as
    // later bytes are answered.
    return it == def_.Items.end() ? nullptr : &it->second;
}

}  // namespace kelvane::sim
