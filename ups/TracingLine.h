// A serial line that records what passes through another one into a TraceLog: each command byte starts
// an exchange, whose purges and reads (bytes and why each ended) are collected and handed to the log as
// one record once its answer has ended in a line feed, or else when the next exchange starts or the line
// closes. While the log is not active the line only
// forwards, so a trace can be started and stopped while the port stays open.
//
// Thread-safety: as SerialLine; the log it writes to is shared and safe.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "ups/SerialLine.h"
#include "ups/TraceLog.h"

namespace kelvane {

class TracingLine final : public SerialLine {
  public:
    TracingLine(std::unique_ptr<SerialLine> inner, std::shared_ptr<TraceLog> log);
    ~TracingLine() override;

    bool WriteByte(uint8_t byte) override;
    void PurgeInput() override;
    std::size_t ReadPending(uint8_t* buf, std::size_t k) override;
    ReadResult Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) override;
    void SetTimeouts(const Timeouts& timeouts) override;
    bool Close() override;
    std::string LastError() const override;

  private:
    // Hands the exchange collected so far to the log.
    void FinishExchange();
    TraceRecord& Current();

    std::unique_ptr<SerialLine> inner_;
    std::shared_ptr<TraceLog> log_;
    bool collecting_ = false;
    std::string drained_;  // taken before the next command; it goes into that command's record
    TraceRecord current_;
    std::chrono::steady_clock::time_point started_;
};

// Opens lines through `inner` and puts each in a TracingLine writing to `log`; opening and failing to
// open are traced too.
LineOpener TracingOpener(LineOpener inner, std::shared_ptr<TraceLog> log);

}  // namespace kelvane
