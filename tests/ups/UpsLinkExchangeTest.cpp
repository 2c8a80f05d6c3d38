// The port and the command exchange: framing, alerts, the extra read, early completion and link failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/ups/ScriptedLine.h"
#include "ups/UpsLink.h"

namespace kelvane {
namespace {

using fake::LinkHarness;
using fake::ReadCall;

// Reduces the recorded reads to their requested byte counts, the form the table gives.
std::vector<std::size_t> ReadSizes(const std::vector<ReadCall>& reads) {
    std::vector<std::size_t> sizes;
    for (const ReadCall& read : reads) sizes.push_back(read.Count);
    return sizes;
}

// One answer from the unit and what the link must make of it; the two flags are the alert latches
// expected once a following command has drained any leftovers.
struct FramingCase {
    const char* name;
    std::size_t n;
    std::string bytes;  // exactly what the unit sends back
    std::string reply;
    std::vector<std::size_t> plainReads;  // read sizes under the plain time-out rule
    bool lineFail = false;
    bool lineRestored = false;
};

// Each first read asks for the length plus two, for the carriage return and line feed: 5 gives 7.
// In these cases a second read of three bytes follows whenever the first brought something not
// ending on the line end, as "50.0" asked with 2, completed by "0\r\n". A length above 1000 is
// asked as 1000, so 2000 bytes give 1002 plus 3, kept as 1005.
const std::vector<FramingCase> kFramingCases = {
    {"five characters", 5, "12345\r\n", "12345", {7}},
    {"NA to a five-character query", 5, "NA\r\n", "NA", {7}},
    {"line-fail and restored alerts latched", 5, "1!2$34\r\n", "1234", {7, 3}, true, true},
    {"other alerts removed silently", 10, "#%+?=*&|AB\r\n", "AB", {12}},
    {"alert after the line end latched too", 5, "OK\r\n!", "OK", {7, 3}, true},
    {"longer answer takes the extra read", 2, "50.00\r\n", "50.00", {4, 3}},
    {"extra read brings at most three bytes", 2, "ABCDEFGHIJ\r\n", "ABCDEFG", {4, 3}},
    {"line feed before the carriage return stays", 3, "A\nB\r\n", "A\nB", {5}},
    {"no carriage return: taken whole", 3, "ABC", "ABC", {5, 3}},
    {"nothing arrives", 5, "", "", {7}},
    {"1000 characters kept whole", 1000, std::string(1000, 'x') + "\r\n", std::string(1000, 'x'), {1002}},
    {"beyond 1002 bytes: 1005 kept",
     1000,
     std::string(1010, 'x') + "\r\n",
     std::string(1005, 'x'),
     {1002, 3}},
    {"length above 1000 read as 1000", 5000, std::string(2000, 'x'), std::string(1005, 'x'), {1002, 3}},
};

TEST(UpsLinkExchange, FramesAnswersAlikeWithAndWithoutEarlyCompletion) {
    for (const FramingCase& c : kFramingCases) {
        // Each case runs under both read rules, and the reply must come out the same either way.
        for (const bool early : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (early ? ", early completion" : ", plain time-outs"));
            LinkHarness h;
            h.link.EarlyCompletion = early;
            h.line->AnswerRaw('L', {c.bytes});

            const std::string reply(h.link.Exchange('L', c.n));

            EXPECT_EQ(reply, c.reply);
            EXPECT_EQ(std::string(h.link.Reply.data()), c.reply);
            // Stale bytes are drained before the write; nothing received after it is thrown away.
            EXPECT_EQ(h.log.Purges, 0);
            // Read sizes are pinned only under plain time-outs; with early completion only the
            // flag each read carries is checked.
            if (!early) {
                EXPECT_EQ(ReadSizes(h.log.Reads), c.plainReads);
            }
            for (const ReadCall& read : h.log.Reads) EXPECT_EQ(read.StopAtLineEnd, early);
            // What early completion left unread behind the line end is drained before the next command.
            h.link.Exchange('Y', 2);
            // Checked after the following Y, so alerts left behind the line end, as the "!" in
            // "OK\r\n!", have been drained and latched under either rule.
            EXPECT_EQ(h.link.LineFailAlert, c.lineFail);
            EXPECT_EQ(h.link.LineRestoredAlert, c.lineRestored);
        }
    }
}

// Asked with 2, the first read takes the four bytes "ABC\r"; the second read follows a carriage
// return and tells the line so only when early completion is on.
TEST(UpsLinkExchange, ExtraReadAfterACarriageReturnTellsTheLineOnlyWithEarlyCompletion) {
    for (const bool early : {false, true}) {
        LinkHarness h;
        h.link.EarlyCompletion = early;
        h.line->AnswerRaw('V', {"ABC\r\n"});

        EXPECT_EQ(h.link.Exchange('V', 2), "ABC");
        ASSERT_EQ(h.log.Reads.size(), 2u);
        EXPECT_FALSE(h.log.Reads[0].AfterCarriageReturn);
        EXPECT_EQ(h.log.Reads[1].AfterCarriageReturn, early);
    }
}

TEST(UpsLinkExchange, SendOnlyLeavesTheReplyWithoutPurgingOrReading) {
    LinkHarness h;
    h.line->Answer('Y', {"SM"});
    h.line->Answer('1', {"PROG"});
    h.link.Exchange('Y', 2);
    // The Y leaves "SM" in Reply; the log is then cleared so only the send-only command is
    // counted.
    h.log = {};

    // A length of zero writes the command alone, shown as a bare "1" in the transcript, and
    // returns the previous reply untouched.
    EXPECT_EQ(h.link.Exchange('1', 0), "SM");
    EXPECT_EQ(h.log.Transcript, std::vector<std::string>{"1"});
    EXPECT_EQ(h.log.Purges, 0);
    EXPECT_TRUE(h.log.Reads.empty());
}

TEST(UpsLinkExchange, LeftoversAreDrainedBeforeTheNextCommandAndTheirAlertsLatched) {
    LinkHarness h;
    // Asked with 2, the four-byte read stops at "AB\r\n" and leaves "!$junk" unread.
    h.line->AnswerRaw('O', {"AB\r\n!$junk"});
    h.line->Answer('Y', {"SM"});

    EXPECT_EQ(h.link.Exchange('O', 2), "AB");
    EXPECT_EQ(h.link.Exchange('Y', 2), "SM");
    // The leftovers go to the drain, not into the next answer, and both alerts among them are
    // still latched.
    EXPECT_EQ(h.log.Drained, "!$junk");
    EXPECT_TRUE(h.link.LineFailAlert);
    EXPECT_TRUE(h.link.LineRestoredAlert);
    EXPECT_EQ(h.log.Transcript, (std::vector<std::string>{"O(2)", "Y(2)"}));
}

TEST(UpsLinkExchange, TheTailOfAnUnfinishedAnswerIsWaitedOutAndALineThatNeverQuietensGivenUp) {
    // A line that always has another byte, as a broken adapter or a device that is no unit might.
    class EndlessLine final : public SerialLine {
      public:
        bool WriteByte(uint8_t) override { return true; }
        void PurgeInput() override {}
        // Both reads fill whatever they are given, so this line never falls quiet.
        std::size_t ReadPending(uint8_t* buf, std::size_t k) override {
            std::fill_n(buf, k, 'x');
            return k;
        }
        ReadResult Read(uint8_t* buf, std::size_t k, bool, bool) override {
            std::fill_n(buf, k, 'x');
            return {k, ReadEnd::Count};
        }
        void SetTimeouts(const Timeouts&) override {}
        bool Close() override { return true; }
        std::string LastError() const override { return {}; }
    };
    fake::LineLog log;
    fake::RecordingSleeper sleeper(&log);
    UpsLink link([](const std::string&, std::string*) { return std::make_unique<EndlessLine>(); }, &sleeper);
    ASSERT_TRUE(link.OpenPort("COM1"));

    // Asked with 2: the four-byte read and the three-byte extra read give seven, with no line end
    // among them.
    EXPECT_EQ(link.Exchange('Y', 2), "xxxxxxx");
    EXPECT_TRUE(log.Transcript.empty());  // a clean line costs no wait
    // The first answer ended without a line end, so this command first waits out its tail:
    // kQuietRounds waits of kQuietMs each, after which the link gives up waiting and still
    // exchanges.
    EXPECT_EQ(link.Exchange('Y', 2), "xxxxxxx");
    const std::vector<std::string> waits(UpsLink::kQuietRounds, "sleep " + std::to_string(UpsLink::kQuietMs));
    EXPECT_EQ(log.Transcript, waits);
}

TEST(UpsLinkExchange, RawExchangeKeepsAlertCharactersAsData) {
    LinkHarness h;
    h.line->AnswerRaw(0x1A, {"#+!$ab%|\r\n"});

    // The raw exchange keeps every byte before the carriage return, alert characters included, and
    // latches nothing.
    EXPECT_EQ(h.link.ExchangeRaw(0x1A, 1000), "#+!$ab%|");
    EXPECT_FALSE(h.link.LineFailAlert);
    EXPECT_FALSE(h.link.LineRestoredAlert);
}

TEST(UpsLinkExchange, CountsBytesBothWays) {
    LinkHarness h;
    h.line->Answer('Y', {"SM"});
    h.link.Exchange('Y', 2);
    h.link.Exchange('1', 0);

    // Two commands of one byte each; "SM" plus the line end Answer adds is four bytes received,
    // and the send-only command receives none.
    EXPECT_EQ(h.link.BytesSent, 2u);
    EXPECT_EQ(h.link.BytesReceived, 4u);
}

TEST(UpsLinkExchange, FailedDeviceIsRememberedAndGivesEmptyAnswers) {
    LinkHarness h;
    h.line->Answer('Y', {"SM"});
    h.line->FailReads("device removed");

    EXPECT_EQ(h.link.Exchange('Y', 2), "");
    EXPECT_TRUE(h.link.LinkFailed());
    EXPECT_EQ(h.link.LinkFailure(), "device removed");

    // Opening again clears both the failure and its reason.
    ASSERT_TRUE(h.link.OpenPort("COM1"));
    EXPECT_FALSE(h.link.LinkFailed());
    EXPECT_EQ(h.link.LinkFailure(), "");
}

TEST(UpsLinkExchange, CloseCommandIsR) {
    LinkHarness h;
    h.link.SendCloseCommand();
    EXPECT_EQ(h.log.Transcript, std::vector<std::string>{"R(3)"});
}

struct SmartModeCase {
    const char* name;
    std::vector<std::string> answers;  // empty: the unit is silent
    // online is the expected result, and sent is the transcript of every Y asked.
    bool online;
    std::vector<std::string> sent;
};

// A first answer beginning with "S" ends the check; otherwise Y is asked once more, as the empty
// answer followed by "S" shows, and two misses leave the unit offline.
TEST(UpsLinkExchange, SmartModeCheckAsksYAtMostTwice) {
    const std::vector<SmartModeCase> cases = {
        {"first answer", {"SM"}, true, {"Y(2)"}},
        {"second answer", {"NA", "SM"}, true, {"Y(2)", "Y(2)"}},
        {"any answer beginning with S", {"", "S"}, true, {"Y(2)", "Y(2)"}},
        {"wrong answers", {"NA"}, false, {"Y(2)", "Y(2)"}},
        {"silent unit", {}, false, {"Y(2)", "Y(2)"}},
    };
    for (const SmartModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        if (!c.answers.empty()) h.line->Answer('Y', c.answers);
        // Online starts opposite to the expected result, so the check is seen to set it either
        // way.
        h.link.Online = !c.online;

        EXPECT_EQ(h.link.CheckSmartMode(), c.online);
        EXPECT_EQ(h.link.Online, c.online);
        EXPECT_EQ(h.log.Transcript, c.sent);
    }
}

TEST(UpsLinkPort, OpenAppliesTheStandardTimeoutsAgainEachTime) {
    LinkHarness h;
    // A changed multiplier, to show that opening puts the standard value back.
    h.link.Timeouts.ReadTotalMultiplierMs = 30;

    ASSERT_TRUE(h.link.OpenPort("COM2"));

    EXPECT_EQ(h.log.Closes, 1) << "the port still open is closed first";
    ASSERT_EQ(h.log.TimeoutsApplied.size(), 1u);
    const Timeouts& applied = h.log.TimeoutsApplied[0];
    // The standard values, both applied to the line and kept in link.Timeouts.
    EXPECT_EQ(applied.ReadIntervalMs, 600u);
    EXPECT_EQ(applied.ReadTotalMultiplierMs, 22u);
    EXPECT_EQ(applied.ReadTotalConstantMs, 60u);
    EXPECT_EQ(applied.WriteTotalMultiplierMs, 0u);
    EXPECT_EQ(applied.WriteTotalConstantMs, 0u);
    EXPECT_EQ(h.link.Timeouts.ReadTotalMultiplierMs, 22u);
    EXPECT_EQ(h.link.Port.GetState(), PortHandle::State::Open);
}

TEST(UpsLinkPort, FailedOpenLeavesAnInvalidPortAndTheReason) {
    LinkHarness h;
    // Makes the harness opener fail with this reason.
    h.openFailure = "Permission denied";

    EXPECT_FALSE(h.link.OpenPort("COM3"));
    EXPECT_EQ(h.link.Port.GetState(), PortHandle::State::Invalid);
    EXPECT_EQ(h.link.LastOpenError(), "Permission denied");
    EXPECT_EQ(h.link.Exchange('Y', 2), "");
    EXPECT_TRUE(h.link.ClosePort());

    // A link built without an opener cannot open, yet still gives a reason.
    UpsLink withoutBackend;
    EXPECT_FALSE(withoutBackend.OpenPort("COM1"));
    EXPECT_FALSE(withoutBackend.LastOpenError().empty());
}

TEST(UpsLinkPort, CloseReportsFailureAndNeverClosesTwice) {
    for (const bool succeeds : {true, false}) {
        LinkHarness h;
        // Whatever the close returns, the port ends in state None, so the second close has nothing
        // to close and the line is closed once.
        h.line->CloseSucceeds = succeeds;

        EXPECT_EQ(h.link.ClosePort(), succeeds);
        EXPECT_EQ(h.link.Port.GetState(), PortHandle::State::None);
        EXPECT_TRUE(h.link.ClosePort());
        EXPECT_EQ(h.log.Closes, 1);

        h.link.Exchange('Y', 2);
        EXPECT_TRUE(h.log.Transcript.empty()) << "nothing is sent on a closed port";
    }
}

TEST(UpsLinkPort, NeverOpenedPortClosesQuietly) {
    UpsLink link;
    // A link never opened starts in None, closes successfully and answers empty.
    EXPECT_EQ(link.Port.GetState(), PortHandle::State::None);
    EXPECT_TRUE(link.ClosePort());
    EXPECT_EQ(link.Exchange('Y', 2), "");
}

}  // namespace
}  // namespace kelvane
