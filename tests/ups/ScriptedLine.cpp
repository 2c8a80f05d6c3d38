/*
 * Implements the scripted line and the harness around it. A write moves any answer still in flight
 * into the arrived bytes and puts the next scripted answer for that byte in flight; reads and
 * ReadPending move it in too, drop zero bytes, then hand out arrived bytes. Every call is noted in
 * the LineLog, which the harness owns, so it outlives the line. LinkHarness opens the port once
 * and then empties the log.
 */
#include "tests/ups/ScriptedLine.h"

#include <algorithm>
#include <utility>

namespace kelvane::fake {

std::string CommandName(uint8_t command) {
    // Bytes below 0x20 get caret notation: 0x01 plus '@' (0x40) is 0x41, giving "^A"; 0x1A gives
    // "^Z".
    if (command < 0x20) return std::string{'^', static_cast<char>(command + '@')};
    return std::string(1, static_cast<char>(command));
}

void ScriptedLine::Answer(uint8_t command, std::vector<std::string> texts) {
    for (std::string& text : texts) text += "\r\n";
    AnswerRaw(command, std::move(texts));
}

void ScriptedLine::AnswerRaw(uint8_t command, std::vector<std::string> bytes) {
    // Replaces any earlier script for this command.
    answers_[command] = std::deque<std::string>(bytes.begin(), bytes.end());
}

void ScriptedLine::FailReads(std::string reason) {
    failing_ = true;
    error_ = std::move(reason);
}

bool ScriptedLine::WriteByte(uint8_t byte) {
    log_->Transcript.push_back(CommandName(byte));
    readsSinceWrite_ = 0;
    // An unread tail of the previous answer lands before the new command, where a later read or
    // drain finds it.
    arrived_ += inFlight_;
    inFlight_.clear();
    auto script = answers_.find(byte);
    if (script != answers_.end() && !script->second.empty()) {
        inFlight_ = script->second.front();
        // The last answer is never popped, so it repeats.
        if (script->second.size() > 1) script->second.pop_front();
    }
    return true;
}

void ScriptedLine::PurgeInput() {
    ++log_->Purges;
    arrived_.clear();
}

std::size_t ScriptedLine::ReadPending(uint8_t* buf, std::size_t k) {
    if (failing_) return 0;
    arrived_ += inFlight_;
    inFlight_.clear();
    std::erase(arrived_, '\0');
    const std::size_t count = std::min(k, arrived_.size());
    std::copy_n(arrived_.begin(), count, buf);
    log_->Drained += arrived_.substr(0, count);
    arrived_.erase(0, count);
    return count;
}

ReadResult ScriptedLine::Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) {
    log_->Reads.push_back({k, stopAtLineEnd, afterCarriageReturn});
    if (!log_->Transcript.empty()) {
        std::string& entry = log_->Transcript.back();
        // The first read logs k - 2, the expected characters without CR LF: a read of 4 after "Y"
        // makes "Y(2)"; a later one appends "+3".
        entry += readsSinceWrite_ == 0 ? "(" + std::to_string(k - 2) + ")" : "+" + std::to_string(k);
    }
    ++readsSinceWrite_;
    if (failing_) return {0, ReadEnd::Failed};

    arrived_ += inFlight_;
    inFlight_.clear();
    // The line drops received zero bytes.
    std::erase(arrived_, '\0');

    std::size_t count = 0;
    // Carrying the CR state lets a CR that ended the previous read and an LF that starts this one
    // still end the line.
    bool previousWasCarriageReturn = afterCarriageReturn;
    ReadEnd end = ReadEnd::Total;
    while (count < k && count < arrived_.size()) {
        const char byte = arrived_[count];
        buf[count++] = static_cast<uint8_t>(byte);
        if (stopAtLineEnd && byte == '\n' && previousWasCarriageReturn) {
            end = ReadEnd::LineEnd;
            break;
        }
        previousWasCarriageReturn = byte == '\r';
    }
    // Count when k bytes came; Total when the arrived bytes ran out first.
    if (end != ReadEnd::LineEnd && count == k) end = ReadEnd::Count;
    arrived_.erase(0, count);
    return {count, end};
}

void ScriptedLine::SetTimeouts(const Timeouts& timeouts) {
    log_->TimeoutsApplied.push_back(timeouts);
}

bool ScriptedLine::Close() {
    ++log_->Closes;
    if (!CloseSucceeds) error_ = "close refused";
    return CloseSucceeds;
}

void RecordingSleeper::SleepMs(uint32_t ms) {
    log_->Transcript.push_back("sleep " + std::to_string(ms));
}

LinkHarness::LinkHarness() {
    link.SetSleeper(&sleeper);
    link.SetLineOpener([this](const std::string&, std::string* why) -> std::unique_ptr<SerialLine> {
        if (!openFailure.empty()) {
            *why = openFailure;
            return nullptr;
        }
        auto opened = std::make_unique<ScriptedLine>(&log);
        line = opened.get();
        return opened;
    });
    link.OpenPort("COM1");
    // Emptied after opening so tests do not see what the open logged.
    log = LineLog{};
}

std::vector<std::string> LinkHarness::TakeTranscript() {
    return std::exchange(log.Transcript, {});
}

}  // namespace kelvane::fake
