// A thread held up between writing a command and reading its answer (a busy machine, an adapter's
// latency) finds the start of the answer already received. It must read it, not discard it: the same
// identification, readings and EEPROM image as a thread that is never held up.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimUnit.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualPort.h"
#include "tests/support/VirtualSleeper.h"
#include "ups/Drivers.h"
#include "ups/UpsLink.h"

namespace kelvane {
namespace {

// Passes everything to the line beneath and lets time pass after every write, as a descheduled thread
// would before it reads.
class HeldUpLine final : public SerialLine {
  public:
    HeldUpLine(std::unique_ptr<SerialLine> inner, VirtualClock& clock, VirtualClock::Duration delay)
        : inner_(std::move(inner)), clock_(clock), delay_(delay) {}

    bool WriteByte(uint8_t byte) override {
        const bool written = inner_->WriteByte(byte);
        clock_.Advance(delay_);
        return written;
    }
    void PurgeInput() override { inner_->PurgeInput(); }
    std::size_t ReadPending(uint8_t* buf, std::size_t k) override { return inner_->ReadPending(buf, k); }
    ReadResult Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) override {
        return inner_->Read(buf, k, stopAtLineEnd, afterCarriageReturn);
    }
    void SetTimeouts(const Timeouts& timeouts) override { inner_->SetTimeouts(timeouts); }
    bool Close() override { return inner_->Close(); }
    std::string LastError() const override { return inner_->LastError(); }

  private:
    std::unique_ptr<SerialLine> inner_;
    VirtualClock& clock_;
    VirtualClock::Duration delay_;
};

struct Session {
    std::string ModelName, Firmware, Serial;
    std::vector<std::string> Poll;  // every reading of every cycle
    LoopResult Eeprom;
    std::array<uint8_t, 256> Image{};
};

Session Drive(const std::string& preset, VirtualClock::Duration delay, bool early) {
    auto unit = sim::SimUnit::FromPreset(preset);
    VirtualClock clock;
    VirtualSleeper sleeper(clock);
    VirtualPort port(*unit, clock);
    LineOpener plain = port.Opener();
    UpsLink link(
        [&](const std::string& name, std::string* why) -> std::unique_ptr<SerialLine> {
            auto line = plain(name, why);
            if (!line) return nullptr;
            return std::make_unique<HeldUpLine>(std::move(line), clock, delay);
        },
        &sleeper);
    EXPECT_TRUE(link.OpenPort("COM1"));
    link.EarlyCompletion = early;

    Session session;
    EXPECT_TRUE(link.CheckSmartMode());
    EXPECT_TRUE(link.Identify());
    session.ModelName = link.ModelNameText.Str();
    session.Firmware = link.FirmwareText.Str();
    session.Serial = link.SerialNumberText.Str();
    for (int cycle = 0; cycle < 20; ++cycle) {
        link.RefreshPoll();
        for (const auto* text : {&link.OutputVoltageText, &link.InputVoltageText, &link.BatteryVoltageText,
                                 &link.LoadPercentText, &link.TemperatureText, &link.LineFrequencyText,
                                 &link.BatteryChargeText}) {
            session.Poll.push_back(text->Str());
        }
        session.Poll.push_back(link.RunTimeText.Str());
    }
    session.Eeprom = ReadEeprom(link, 0);
    std::copy_n(link.EepromImage.begin(), 256, session.Image.begin());
    return session;
}

TEST(HeldUpThread, NoAnswerIsLostWhenTheReadStartsLate) {
    using std::chrono::milliseconds;
    for (const char* preset : {"smart", "second-gen"}) {
        for (const bool early : {true, false}) {
            SCOPED_TRACE(std::string(preset) + (early ? ", early completion" : ", plain time-outs"));
            const Session prompt = Drive(preset, milliseconds(0), early);
            ASSERT_FALSE(prompt.ModelName.empty());
            ASSERT_EQ(prompt.Eeprom.Steps, 255);
            // 20 ms: the first four bytes of every answer are in before the read begins.
            const Session late = Drive(preset, milliseconds(20), early);
            EXPECT_EQ(late.ModelName, prompt.ModelName);
            EXPECT_EQ(late.Firmware, prompt.Firmware);
            EXPECT_EQ(late.Serial, prompt.Serial);
            EXPECT_EQ(late.Poll, prompt.Poll);
            EXPECT_EQ(late.Eeprom.Ended, LoopEnd::Reached);
            EXPECT_EQ(late.Eeprom.Steps, 255);
            EXPECT_EQ(late.Image, prompt.Image);
        }
    }
}

}  // namespace
}  // namespace kelvane
