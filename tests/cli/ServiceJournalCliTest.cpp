// kelvane-cli --journal over a service visit to one simulated unit, in process on virtual time, and the
// report rendered from it: the PDF's pages and text as a PDF reader sees them, the HTML's content.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "sim/SimUnit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualPort.h"
#include "tests/support/VirtualSleeper.h"
#include "worker/Journal.h"

namespace kelvane::cli {
namespace {

using kelvane::testing::ScratchFolder;
using ::testing::HasSubstr;

// Every command of a visit goes to the same simulated unit, so each one finds the unit as the
// previous commands left it. scratch is declared before journal, which is built from its path, and
// that order has to stay.
struct Visit {
    Visit() : unit(sim::SimUnit::FromPreset("smart")), sleeper(clock), port(*unit, clock, {}, "COM1") {}

    // err is cleared first, so it holds only the latest run's standard error. Standard output is
    // thrown away.
    int Run(std::vector<std::string> args) {
        std::ostringstream out;
        CliEnvironment environment;
        environment.Opener = port.Opener();
        environment.Pauses = &sleeper;
        environment.NowMs = [this] { return clock.NowMs(); };
        err.str({});
        return RunCli(args, out, err, environment);
    }

    // Every unit command logs to the same journal file of this visit.
    int OnUnit(std::vector<std::string> args) {
        args.insert(args.begin(), {"--port", "COM1", "--journal", journal});
        return Run(args);
    }

    std::unique_ptr<sim::SimUnit> unit;
    VirtualClock clock;
    VirtualSleeper sleeper;
    VirtualPort port;
    ScratchFolder scratch;
    std::string journal = (scratch.Path() / "visit.jsonl").string();
    std::ostringstream err;
};

// The whole file as bytes; an empty string if it cannot be opened.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a shell command prints; empty when it cannot run.
std::string Output(const std::string& command) {
    // Reads until fread gives 0, so output of any length is collected.
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, n);
        ::pclose(pipe);
    }
    return text;
}

TEST(ServiceJournalCli, AVisitIsJournalledInOrderAndRenderedAsPdfAndHtml) {
    Visit v;
    EXPECT_EQ(v.OnUnit({"const", "0", "A0"}), 0) << v.err.str();
    EXPECT_EQ(v.OnUnit({"calibrate", "input", "230"}), 0) << v.err.str();
    EXPECT_EQ(v.OnUnit({"cycle", "self-test"}), 0) << v.err.str();
    EXPECT_EQ(v.OnUnit({"write", "serial", "KV0000000001"}), 0) << v.err.str();
    // Refused on this unit, yet still journalled, as the tenth entry shows.
    EXPECT_EQ(v.OnUnit({"calibrate", "battery", "27.40"}), 5);  // a 2nd-generation calibration

    std::vector<JournalEntry> entries;
    std::string why;
    ASSERT_TRUE(ReadJournal(ReadFile(v.journal), &entries, &why)) << why;
    // Each of the five commands adds a connect entry and then its own entry, giving ten.
    ASSERT_EQ(entries.size(), 10u);
    struct Expected {
        const char* What;
        const char* Before;
        const char* After;
        const char* Ended;
    };
    const Expected expected[] = {
        {"const 0 A0", "9C", "A0", "reached"},
        {"calibrate input 230", "228.9", "230.0", "reached"},
        {"cycle self-test", "336", "168", "reached"},
        {"write serial KV0000000001", "KV0527310642XB", "KV0000000001  ", "reached"},
        {"calibrate battery 27.40", "27.37", "27.37", "refused"},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].What);
        EXPECT_EQ(entries[2 * i].Kind, JournalEntry::Connect);
        const JournalEntry& entry = entries[2 * i + 1];
        EXPECT_EQ(entry.What, expected[i].What);
        EXPECT_EQ(entry.Before, expected[i].Before);
        EXPECT_EQ(entry.After, expected[i].After);
        EXPECT_EQ(entry.Ended, expected[i].Ended);
    }
    // Each connect finds the unit as the commands before left it.
    EXPECT_THAT(entries[2].Snapshot,
                ::testing::Contains(std::pair<std::string, std::string>("Const0Text", "A0")));

    const std::string pdf = (v.scratch.Path() / "report.pdf").string();
    const std::string html = (v.scratch.Path() / "report.html").string();
    // The same journal rendered twice; the format follows from the --out extension.
    ASSERT_EQ(v.Run({"report", "--journal", v.journal, "--out", pdf, "--note", "Fan replaced."}), 0)
        << v.err.str();
    ASSERT_EQ(v.Run({"report", "--journal", v.journal, "--out", html, "--note", "Fan replaced."}), 0);
    EXPECT_EQ(v.err.str(), "");

    // pdfinfo and pdftotext must be installed. Without them the output is empty and the assertion
    // says why.
    const std::string info = Output("pdfinfo '" + pdf + "'");
    ASSERT_THAT(info, HasSubstr("Pages:")) << "pdfinfo (poppler-utils) is needed";
    EXPECT_THAT(info, ::testing::ContainsRegex("Pages: +2\n"));
    // In reading order, each table cell whole; line breaks inside a cell become spaces.
    std::string text = Output("pdftotext -raw '" + pdf + "' -");
    // pdftotext may break a cell over lines, so newlines become spaces before the substring
    // checks.
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string page = ReadFile(html);
    for (const char* content :
         {"Smart 1400", "KV0527310642XB", "KV0000000001", "72.14.I", "Constant 0", "const 0 A0",
          "calibrate input 230", "cycle self-test", "refused, nothing sent", "Fan replaced.", "changed"}) {
        SCOPED_TRACE(content);
        EXPECT_THAT(text, HasSubstr(content));
        EXPECT_THAT(page, HasSubstr(content));
    }
}

// With no journal file yet, reading fails with status 6.
TEST(ServiceJournalCli, AReportThatCannotBeMadeSaysWhy) {
    Visit v;
    const std::string out = (v.scratch.Path() / "r.pdf").string();
    EXPECT_EQ(v.Run({"report", "--journal", v.journal, "--out", out}), 6);
    EXPECT_THAT(v.err.str(), HasSubstr("The journal cannot be read"));

    // The first line parses and the second does not; the error gives the failing line's number.
    std::ofstream(v.journal) << "{\"kind\":\"connect\"}\n{broken\n";
    EXPECT_EQ(v.Run({"report", "--journal", v.journal, "--out", out}), 6);
    EXPECT_THAT(v.err.str(), HasSubstr("line 2 is not a journal entry"));

    // An unsupported extension and a missing --out are argument errors, status 1.
    EXPECT_EQ(v.Run({"report", "--journal", v.journal, "--out", "r.txt"}), 1);
    EXPECT_EQ(v.Run({"report", "--journal", v.journal}), 1);
    // None of the failed report runs created the PDF.
    EXPECT_FALSE(std::filesystem::exists(out));

    // A journal that cannot be written makes a command that went well fail.
    v.journal = (v.scratch.Path() / "no-such-folder" / "j.jsonl").string();
    // identify itself succeeds, but an unwritable journal turns the exit status into 6.
    EXPECT_EQ(v.OnUnit({"identify"}), 6);
    EXPECT_THAT(v.err.str(), HasSubstr("The journal cannot be written"));
}

}  // namespace
}  // namespace kelvane::cli
