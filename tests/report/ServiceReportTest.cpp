// The service report's HTML: the values as found and as left with the changed ones marked, and every
// change with how it ended, a change short of its target never shown as done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/ServiceReport.h"

namespace kelvane {
namespace {

JournalEntry Change(const char* member, const char* before, const char* after, const char* ended) {
    JournalEntry entry;
    entry.Time = "2026-12-12T17:41:00Z";
    entry.Kind = JournalEntry::Change;
    entry.What = member;
    entry.Member = member;
    entry.Before = before;
    entry.After = after;
    entry.Ended = ended;
    return entry;
}

// The table row of a value: from its label to the end of the row.
std::string RowOf(const std::string& html, const std::string& label) {
    const std::size_t at = html.find("<tr><td>" + label + "</td>");
    if (at == std::string::npos) return {};
    return html.substr(at, html.find("</tr>", at) - at);
}

std::vector<JournalEntry> Visit() {
    JournalEntry connect;
    connect.Time = "2026-12-12T17:40:00Z";
    connect.Kind = JournalEntry::Connect;
    connect.Identity = {{"ModelNameText", "Smart 1400"}, {"SerialNumberText", "KV0527310642XB"}};
    connect.Snapshot = {{"Const0Text", "9C"},
                        {"Const4Text", "80"},
                        {"InputVoltageText", "228.9"},
                        {"SelfTestIntervalText", "336"}};
    return {
        connect,
        Change("Const0Text", "9C", "A0", "reached"),
        // Stopped short: the unit holds 8D, and that is what it leaves with.
        Change("Const4Text", "80", "8D", "limit"),
        Change("SelfTestIntervalText", "336", "336", "refused"),
        // No answer leaves the value as last known.
        Change("InputVoltageText", "228.9", "", "no-answer"),
        // Not read at connect: found as the command found it.
        Change("ModelCodeText", "84", "84", "missed"),
    };
}

TEST(ServiceReport, ValuesAsFoundAndAsLeftMarkWhatChanged) {
    const std::string html = ServiceReportHtml(Visit(), {}, "2026-12-12");
    EXPECT_EQ(RowOf(html, "Constant 0"),
              "<tr><td>Constant 0</td><td>9C</td><td><b>A0</b></td><td><b>changed</b></td>");
    EXPECT_EQ(RowOf(html, "Constant 4"),
              "<tr><td>Constant 4</td><td>80</td><td><b>8D</b></td><td><b>changed</b></td>");
    EXPECT_EQ(RowOf(html, "Self-test interval"),
              "<tr><td>Self-test interval</td><td>336</td><td>336</td><td></td>");
    EXPECT_EQ(RowOf(html, "Input voltage"),
              "<tr><td>Input voltage</td><td>228.9</td><td>228.9</td><td></td>");
    EXPECT_NE(html.find("Serial number:</td><td>KV0527310642XB"), std::string::npos);
    EXPECT_NE(html.find("Date: 2026-12-12"), std::string::npos);
}

TEST(ServiceReport, OnlyAChangeThatReachedItsTargetReadsAsDone) {
    const std::string html = ServiceReportHtml(Visit(), {}, "2026-12-12");
    const struct {
        const char* Label;
        const char* Result;
    } cases[] = {
        {"Constant 0 (Const0Text)", "<td>done</td>"},
        {"Constant 4 (Const4Text)", "<b>NOT DONE: step limit reached</b>"},
        {"Self-test interval (SelfTestIntervalText)", "<b>NOT DONE: refused, nothing sent</b>"},
        {"Input voltage (InputVoltageText)", "<b>NOT DONE: no answer</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::size_t row = html.find(c.Label);
        ASSERT_NE(row, std::string::npos);
        const std::string line = html.substr(row, html.find("</tr>", row) - row);
        EXPECT_NE(line.find(c.Result), std::string::npos) << line;
    }
}

TEST(ServiceReport, TheNoteAndTheUnitsBytesCannotBreakThePage) {
    std::vector<JournalEntry> visit = Visit();
    visit[0].Identity[0].second = "<b>\x01";
    const std::string html = ServiceReportHtml(visit, "Fan replaced.\n<script>&", "2026-12-12");
    EXPECT_NE(html.find("Model:</td><td>&lt;b&gt;\\x01</td>"), std::string::npos);
    EXPECT_NE(html.find("<p>Fan replaced.<br>&lt;script&gt;&amp;</p>"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    // Without a note there is no note section.
    EXPECT_EQ(ServiceReportHtml(visit, {}, "2026-12-12").find("Technician's note"), std::string::npos);
}

}  // namespace
}  // namespace kelvane
