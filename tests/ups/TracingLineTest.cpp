// The protocol trace as a technician reads it: a short session through the link compared with a golden
// file (times and version masked), and a trace started and stopped while the port stays open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "tests/ups/ScriptedLine.h"
#include "ups/TracingLine.h"
#include "ups/UpsLink.h"

namespace kelvane {
namespace {

using fake::LineLog;
using fake::ScriptedLine;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Masked(std::string text) {
    text = std::regex_replace(text, std::regex(R"(Kelvane [0-9.]+ protocol)"), "Kelvane VERSION protocol");
    text = std::regex_replace(text, std::regex(R"(started \d{4}-\d\d-\d\d )"), "started YYYY-MM-DD ");
    text = std::regex_replace(text, std::regex(R"(\d\d:\d\d:\d\d\.\d{3})"), "HH:MM:SS.mmm");
    return std::regex_replace(text, std::regex(R"(\d+\.\d ms)"), "N ms");
}

// Binary mode keeps line endings as stored; a golden file that cannot be opened reads as an empty
// string, so the comparison fails.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Members are destroyed in reverse order, so the link, and any opened line writing into the log,
// goes before the log, the stream and the trace.
struct TracedLink {
    TracedLink() {
        // Only "COM1" opens; any other name fails with a reason, as the golden session shows with
        // "COM9".
        LineOpener scripted = [this](const std::string& name,
                                     std::string* why) -> std::unique_ptr<SerialLine> {
            if (name != "COM1") {
                *why = "no such device";
                return nullptr;
            }
            auto opened = std::make_unique<ScriptedLine>(&log);
            // The link owns the opened line; this raw pointer lets a test script answers and
            // failures while the port stays open.
            line = opened.get();
            return opened;
        };
        // The constructor body runs after every member is built, so the shared trace exists when
        // the opener is wrapped.
        link.SetLineOpener(TracingOpener(scripted, trace));
    }

    std::string Written() {
        // Flushed first so text still buffered in the trace reaches the stream before it is read.
        trace->Flush();
        return Masked(out.str());
    }

    LineLog log;
    ScriptedLine* line = nullptr;
    std::ostringstream out;
    std::shared_ptr<TraceLog> trace = std::make_shared<TraceLog>("the program's side");
    UpsLink link;
};

TEST(ProtocolTrace, ShortSessionMatchesGoldenFile) {
    TracedLink bench;
    // Started before the first open, so everything from the refused "COM9" onward falls within the
    // trace.
    bench.trace->StartStream(bench.out);

    EXPECT_FALSE(bench.link.OpenPort("COM9"));
    ASSERT_TRUE(bench.link.OpenPort("COM1"));
    bench.line->Answer('Y', {"SM"});
    bench.line->Answer(0x01, {"UNIT 1000\x07"});
    // AnswerRaw sends the bytes exactly, with no line end; Answer adds the carriage return and
    // line feed, as "27.3<CR><LF>" in the next test shows.
    bench.line->AnswerRaw('B', {"27.3"});
    bench.line->Answer('f', {"!100.0"});
    bench.line->Answer('n', {"\xC8QS"});
    // "a\rb" answers "a": the reply ends at the carriage return.
    bench.line->AnswerRaw('V', {"a\rb"});

    EXPECT_TRUE(bench.link.CheckSmartMode());
    EXPECT_EQ(bench.link.Exchange(0x01, 32), "UNIT 1000\x07");
    EXPECT_EQ(bench.link.Exchange('B', 5), "27.3");
    EXPECT_EQ(bench.link.Exchange('f', 5), "100.0");
    EXPECT_TRUE(bench.link.LineFailAlert);
    EXPECT_EQ(bench.link.Exchange('n', 8), "\xC8QS");
    bench.link.Exchange('1', 0);
    EXPECT_EQ(bench.link.Exchange('V', 3), "a");
    // After FailReads the reads fail, so the next exchange answers empty, yet the close still
    // succeeds.
    bench.line->FailReads("device removed");
    EXPECT_EQ(bench.link.Exchange('Y', 2), "");
    EXPECT_TRUE(bench.link.ClosePort());

    EXPECT_EQ(bench.Written(), ReadFile(KELVANE_GOLDEN_DIR "/trace_session.txt"));
}

TEST(ProtocolTrace, StartsAndStopsWhileThePortStaysOpen) {
    TracedLink bench;
    ASSERT_TRUE(bench.link.OpenPort("COM1"));
    bench.line->Answer('Y', {"SM"});
    bench.line->Answer('B', {"27.3"});
    bench.line->Answer('C', {"031.5"});

    EXPECT_TRUE(bench.link.CheckSmartMode());  // before the trace: not recorded
    bench.trace->StartStream(bench.out);
    EXPECT_EQ(bench.link.Exchange('B', 5), "27.3");
    bench.trace->Stop();
    EXPECT_EQ(bench.link.Exchange('C', 5), "031.5");  // after it: the line still answers, unrecorded
    EXPECT_TRUE(bench.link.ClosePort());

    const std::string written = bench.Written();
    EXPECT_THAT(written, Not(HasSubstr("sent Y")));
    EXPECT_THAT(written, HasSubstr("sent B, received \"27.3<CR><LF>\" (line end)"));
    EXPECT_THAT(written, Not(HasSubstr("sent C")));
    // The close comes after Stop, so it is not recorded either.
    EXPECT_THAT(written, Not(HasSubstr("close")));
}

TEST(ProtocolTrace, AFileThatCannotBeCreatedIsRefusedWithTheReason) {
    TraceLog trace("the program's side");
    std::string why;
    // The reason begins with the path and a colon, and a refused file leaves the trace inactive.
    EXPECT_FALSE(trace.StartFile("/nonexistent-folder/trace.txt", &why));
    EXPECT_THAT(why, HasSubstr("/nonexistent-folder/trace.txt: "));
    EXPECT_FALSE(trace.Active());
}

}  // namespace
}  // namespace kelvane
