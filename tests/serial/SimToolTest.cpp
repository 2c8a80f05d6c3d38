/*
 * Runs the kelvane-sim tool as a child process and checks both its command line and how it serves
 * a pseudo-terminal. Spawn starts the tool with standard input from /dev/null and standard error
 * in a scratch-directory file; standard output goes to a file too unless a pipe is given. Finish
 * waits for the child and reads those files back into a ToolRun. The serving tests take the device
 * path from the first line the tool writes, open it with PosixSerialLine, and drive alerts with
 * SIGUSR1 and SIGUSR2 before ending the tool with SIGTERM.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "serial/posix/PosixSerialLine.h"
#include "sim/SimUnit.h"
#include "tests/serial/PtyPeer.h"

// The process environment, handed unchanged to the spawned tool.
extern char** environ;

namespace kelvane::serial {
namespace {

using ::testing::HasSubstr;
using testing::ScratchDir;

// Status stays -1 when the child was not started, could not be waited for or did not exit
// normally.
struct ToolRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// A file that cannot be opened yields an empty string, as the out file does when output went to a
// pipe.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts kelvane-sim with its output in files of the scratch directory; returns the child's id.
// Standard output goes to the given pipe when there is one.
pid_t Spawn(const std::vector<std::string>& args, const ScratchDir& scratch, int outputPipe = -1) {
    std::vector<std::string> argv{KELVANE_SIM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers refer into argv's strings, which stay alive until posix_spawn returns.
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Standard input is /dev/null so the tool never waits on the test's own input.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (outputPipe >= 0) {
        // The pipe's ends carry close-on-exec, and dup2 clears that flag only on descriptor 1, so
        // the child keeps just that one copy of the write end.
        posix_spawn_file_actions_adddup2(&files, outputPipe, 1);
    } else {
        posix_spawn_file_actions_addopen(&files, 1, (scratch.Path() / "out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&files, 2, (scratch.Path() / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    // posix_spawn reports failure by its return value; the id is then set to -1 so Finish skips
    // waiting.
    if (posix_spawn(&child, argv[0].c_str(), &files, nullptr, pointers.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&files);
    return child;
}

ToolRun Finish(pid_t child, const ScratchDir& scratch) {
    ToolRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.Status = WEXITSTATUS(status);
    run.Out = Slurp(scratch.Path() / "out");
    run.Err = Slurp(scratch.Path() / "err");
    return run;
}

ToolRun RunTool(const std::vector<std::string>& args) {
    ScratchDir scratch;
    // The scratch directory lives until both files have been read.
    return Finish(Spawn(args, scratch), scratch);
}

TEST(SimTool, ListsThePresetsOneALine) {
    ToolRun run = RunTool({"--list"});
    EXPECT_EQ(run.Status, 0);
    std::string expected;
    for (const auto& name : sim::SimUnit::PresetNames()) expected += name + "\n";
    // Guards against an empty preset list letting the comparison pass on empty output.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(run.Out, expected);
}

TEST(SimTool, HelpDocumentsEveryOptionAndSignal) {
    ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.Status, 0);
    for (const char* topic :
         {"--unit", "--list", "--no-pace", "--latency-ms", "--late-ms", "--mute-after", "--answer CMD=TEXT",
          "--alerts-at", "--link", "SIGUSR1", "SIGUSR2", "SIGTERM"}) {
        EXPECT_THAT(run.Out, HasSubstr(topic));
    }
}

TEST(SimTool, BadCommandLinesEndWithAMessageAndStatus1) {
    // Falls back to the name smart when no presets exist, so the cases that need a unit still have
    // a name to pass.
    const std::string unit =
        sim::SimUnit::PresetNames().empty() ? "smart" : sim::SimUnit::PresetNames().front();
    struct Case {
        std::vector<std::string> Args;
        std::string Reason;
    };
    for (const Case& c : std::vector<Case>{
             {{}, "--unit NAME is needed"},
             {{"--unit"}, "--unit needs a value"},
             {{"--unit", "no-such-unit"}, "unknown unit \"no-such-unit\""},
             {{"--unit", unit, "--unit", unit}, "given twice"},
             {{"--unit", unit, "--latency-ms"}, "--latency-ms needs a value"},
             {{"--unit", unit, "--latency-ms", "soon"}, "not a number of milliseconds"},
             {{"--unit", unit, "--late-ms=-5"}, "not a number of milliseconds"},
             {{"--unit", unit, "--late-ms", "3600001"}, "not a number of milliseconds"},
             {{"--unit", unit, "--mute-after", "2x"}, "not a count"},
             {{"--unit", unit, "--pace=yes"}, "takes no value"},
             {{"--unit", unit, "--no-pace=yes"}, "takes no value"},
             {{"--unit", unit, "--alerts-at", "soon"}, "not before, after or alone"},
             {{"--unit", unit, "--answer", "Y"}, "not CMD=TEXT"},
             {{"--unit", unit, "--answer", "YZ=SM"}, "--answer YZ=SM: "},
             {{"--unit", unit, "--answer", "Y=\\xZZ"}, "--answer Y=\\xZZ: "},
             {{"--unit", unit, "--speed", "9600"}, "unknown option --speed"},
             {{"--unit", unit, "COM1"}, "unexpected argument \"COM1\""},
         }) {
        // The printed arguments identify which case failed.
        std::string shown = ::testing::PrintToString(c.Args);
        ToolRun run = RunTool(c.Args);
        EXPECT_EQ(run.Status, 1) << shown;
        EXPECT_THAT(run.Err, HasSubstr(c.Reason)) << shown;
        EXPECT_EQ(run.Out, "") << shown;
    }
}

TEST(SimTool, AlertsAloneArriveBetweenAnswersWithoutACommand) {
    ScratchDir scratch;
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    pid_t child = Spawn({"--unit", "smart", "--alerts-at", "alone"}, scratch, output[1]);
    ::close(output[1]);
    ASSERT_GT(child, 0);
    std::string device;
    // Reads the device path byte by byte up to the line feed, giving up when nothing arrives for
    // 30 seconds.
    pollfd waiting{output[0], POLLIN, 0};
    char byte = 0;
    while (::poll(&waiting, 1, 30000) > 0 && ::read(output[0], &byte, 1) == 1 && byte != '\n') device += byte;
    ::close(output[0]);
    std::string why;
    auto line = PosixSerialLine::Open(device, &why);
    ASSERT_NE(line, nullptr) << why;
    // No interval and no multiplier, so each read ends only by its count or by a 30-second total.
    line->SetTimeouts({0, 0, 30000});

    uint8_t received[8];
    // Each signal makes the tool send its alert byte on its own, with no command asked.
    for (auto [signal, alert] : {std::pair{SIGUSR1, "!"}, std::pair{SIGUSR2, "$"}}) {
        ASSERT_EQ(::kill(child, signal), 0);
        const ReadResult result = line->Read(received, 1, false, false);
        EXPECT_EQ(std::string(received, received + result.Count), alert);
    }
    line->WriteByte('Y');
    // Once both alerts have been read, the answer to Y carries no alert.
    const ReadResult answer = line->Read(received, sizeof received, true, false);
    EXPECT_EQ(std::string(received, received + answer.Count), "SM\r\n");

    ASSERT_EQ(::kill(child, SIGTERM), 0);
    EXPECT_EQ(Finish(child, scratch).Status, 0);
}

TEST(SimTool, ServesWithAlertsOnSignalsUntilTerminatedAndRemovesItsLink) {
    ScratchDir scratch;
    const auto link = scratch.Path() / "ttyUPS";
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    pid_t child =
        Spawn({"--unit", sim::SimUnit::PresetNames().front(), "--link", link.string()}, scratch, output[1]);
    ::close(output[1]);
    ASSERT_GT(child, 0);

    // The device path comes as the first line, once the link is in place.
    std::string firstLine;
    pollfd waiting{output[0], POLLIN, 0};
    char byte = 0;
    while (::poll(&waiting, 1, 30000) > 0 && ::read(output[0], &byte, 1) == 1 && byte != '\n')
        firstLine += byte;
    ::close(output[0]);

    // An empty first line means the tool never got the link in place; its error output is shown.
    ASSERT_FALSE(firstLine.empty()) << Slurp(scratch.Path() / "err");
    // The link points at the very path the tool printed.
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), firstLine);
    std::string why;
    auto line = PosixSerialLine::Open(firstLine, &why);
    ASSERT_NE(line, nullptr) << why;
    line->SetTimeouts({0, 0, 30000});

    // The signal is taken in its own time, so ask until an answer carries the alert; it carries it once.
    auto ask = [&] {
        uint8_t answer[16];
        line->WriteByte('Y');
        ReadResult result = line->Read(answer, sizeof answer, true, false);
        return std::string(answer, answer + result.Count);
    };
    EXPECT_EQ(ask(), "SM\r\n");
    for (auto [signal, alerted] : {std::pair{SIGUSR1, "!SM\r\n"}, std::pair{SIGUSR2, "$SM\r\n"}}) {
        ASSERT_EQ(::kill(child, signal), 0);
        std::string answer = ask();
        // Asks up to 1000 times while the answer still lacks the alert, since the signal is
        // handled in its own time.
        for (int asked = 1; asked < 1000 && answer == "SM\r\n"; ++asked) answer = ask();
        EXPECT_EQ(answer, alerted);
        // The next answer is plain again, so each alert is delivered once.
        EXPECT_EQ(ask(), "SM\r\n");
    }

    ASSERT_EQ(::kill(child, SIGTERM), 0);
    ToolRun run = Finish(child, scratch);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // symlink_status looks at the link itself, so a dangling link would still count as present.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

}  // namespace
}  // namespace kelvane::serial
