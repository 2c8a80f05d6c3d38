#include "ups/UpsLink.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kelvane {
namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

// Characters the unit sends on its own, possibly in the middle of an answer.
bool IsAlert(uint8_t byte) {
    switch (byte) {
        case '!':
        case '$':
        case '%':
        case '+':
        case '?':
        case '=':
        case '*':
        case '#':
        case '&':
        case '|':
            return true;
        default:
            return false;
    }
}

}  // namespace

UpsLink::UpsLink(LineOpener opener, Sleeper* sleeper)
    : opener_(std::move(opener)), sleeper_(sleeper != nullptr ? sleeper : &RealSleeper::Instance()) {}

UpsLink::~UpsLink() = default;

void UpsLink::SetLineOpener(LineOpener opener) {
    opener_ = std::move(opener);
}

void UpsLink::SetSleeper(Sleeper* sleeper) {
    sleeper_ = sleeper != nullptr ? sleeper : &RealSleeper::Instance();
}

void UpsLink::Pause(uint32_t ms) {
    sleeper_->SleepMs(ms);
}

bool UpsLink::OpenPort(const std::string& portName) {
    // A port still open here would otherwise be leaked by the new handle.
    if (Port.IsOpen()) ClosePort();

    lastOpenError_.clear();
    linkFailed_ = false;
    linkFailure_.clear();

    std::unique_ptr<SerialLine> line;
    if (opener_) {
        line = opener_(portName, &lastOpenError_);
    } else {
        lastOpenError_ = "no serial backend";
    }
    if (!line) {
        if (lastOpenError_.empty()) lastOpenError_ = "could not open " + portName;
        Port.MarkInvalid();
        return false;
    }
    Port.Attach(std::move(line));

    Timeouts = kelvane::Timeouts{};
    Timeouts.ReadIntervalMs = 600;
    Timeouts.ReadTotalMultiplierMs = 22;
    Timeouts.ReadTotalConstantMs = 60;
    ApplyTimeouts();
    return true;
}

bool UpsLink::ClosePort() {
    std::unique_ptr<SerialLine> line = Port.Release();
    if (!line) return true;
    return line->Close();
}

void UpsLink::ApplyTimeouts() {
    if (SerialLine* line = Port.Line()) line->SetTimeouts(Timeouts);
}

std::string_view UpsLink::Exchange(uint8_t command, std::size_t answerLength) {
    return Transact(command, answerLength, true);
}

std::string_view UpsLink::ExchangeRaw(uint8_t command, std::size_t answerLength) {
    return Transact(command, answerLength, false);
}

void UpsLink::SetReply(std::string_view text) {
    replyLength_ = std::min(text.size(), Reply.size() - 1);
    std::copy_n(text.data(), replyLength_, Reply.data());
    Reply[replyLength_] = '\0';
}

ReadResult UpsLink::ReadInto(std::size_t at, std::size_t k, bool afterCarriageReturn) {
    ReadResult result =
        Port.Line()->Read(ReadBuffer.data() + at, k, EarlyCompletion, EarlyCompletion && afterCarriageReturn);
    if (result.End == ReadEnd::Failed && !linkFailed_) {
        linkFailed_ = true;
        linkFailure_ = Port.Line()->LastError();
        if (linkFailure_.empty()) linkFailure_ = "device failed";
    }
    // A line that claims more than it was asked for must not walk us past the buffer.
    result.Count = std::min(result.Count, k);
    BytesReceived += result.Count;
    return result;
}

void UpsLink::LatchAlert(uint8_t byte) {
    if (byte == '!') LineFailAlert = true;
    if (byte == '$') LineRestoredAlert = true;
}

std::size_t UpsLink::DrainPending(SerialLine& line) {
    std::array<uint8_t, 64> stray{};
    std::size_t drained = 0;
    // A line cannot deliver more than this between two commands at 2400 baud unless it is broken; the
    // bound keeps such a line from holding the link here.
    while (drained < kMaxDrain) {
        const std::size_t count = std::min(line.ReadPending(stray.data(), stray.size()), stray.size());
        if (count == 0) break;
        // Whatever the unit sends between answers is no answer; an alert among it is still news.
        for (std::size_t i = 0; i < count; ++i) LatchAlert(stray[i]);
        drained += count;
    }
    BytesReceived += drained;
    return drained;
}

void UpsLink::SettleLine(SerialLine& line) {
    // After an answer that did not end at its line end, the rest of it may still be on the wire: wait
    // until the line has been quiet for a while, or it would be read as the start of the next answer.
    // A device that never stops sending is given up on after a bounded wait.
    if (tailPossible_) {
        for (int round = 0; round < kQuietRounds; ++round) {
            Pause(kQuietMs);
            if (DrainPending(line) == 0) break;
        }
        tailPossible_ = false;
    }
    DrainPending(line);
}

std::string_view UpsLink::Transact(uint8_t command, std::size_t answerLength, bool removeAlerts) {
    ReadBuffer[0] = 0;
    SerialLine* line = Port.Line();
    if (line == nullptr) {
        // Nothing can go out or come back on a closed port: a missing answer, like a silent unit.
        if (answerLength != 0) SetReply({});
        return ReplyText();
    }

    // Stale bytes are taken before the command goes out, never after: once it is written, the answer
    // may begin at any moment, and a thread held up between the write and the read must not lose it.
    SettleLine(*line);
    if (line->WriteByte(command)) ++BytesSent;
    if (answerLength == 0) return ReplyText();

    const std::size_t expected = std::min(answerLength, kMaxAnswerLength) + 2;
    const ReadResult first = ReadInto(0, expected, false);
    std::size_t total = first.Count;

    // An answer that did not end in a line feed may be longer than asked for: one more short read.
    if (total > 0 && ReadBuffer[total - 1] != kLineFeed && first.End != ReadEnd::Failed) {
        total += ReadInto(total, kExtraReadLength, ReadBuffer[total - 1] == kCarriageReturn).Count;
    }
    // An answer that began and did not end in a line feed may still be arriving; its tail is waited out
    // before the next command. A missing answer is not waited for: a unit answers within a few character
    // times, far inside the read's time-out, and a silent one must not slow every later command down.
    tailPossible_ = total > 0 && ReadBuffer[total - 1] != kLineFeed;

    replyLength_ = 0;
    std::size_t i = 0;
    for (; i < total && ReadBuffer[i] != kCarriageReturn; ++i) {
        const uint8_t byte = ReadBuffer[i];
        // The line drops received zero bytes; one that slipped through would end the text early.
        if (byte == 0) continue;
        if (removeAlerts && IsAlert(byte)) {
            LatchAlert(byte);
            continue;
        }
        Reply[replyLength_++] = static_cast<char>(byte);
    }
    // An alert read behind the line end belongs to no answer, but the unit did report it; early
    // completion would have latched it before the next command, so the plain rule does as well.
    for (; i < total; ++i) LatchAlert(ReadBuffer[i]);
    Reply[replyLength_] = '\0';
    return ReplyText();
}

bool UpsLink::CheckSmartMode() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string_view answer = Exchange('Y', 2);
        if (!answer.empty() && answer[0] == 'S') {
            Online = true;
            return true;
        }
    }
    Online = false;
    return false;
}

void UpsLink::SendCloseCommand() {
    Exchange('R', 3);
}

}  // namespace kelvane
