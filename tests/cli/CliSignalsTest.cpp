// kelvane-cli as a technician ends it: Ctrl-C or SIGTERM in the middle of a loop or a poll, output into a
// pipe whose reader went away, and a second program on the same port. The unit is served in process on
// a real pseudo-terminal, so the test sees every byte it received.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "serial/SerialPorts.h"
#include "serial/posix/PtyServer.h"
#include "sim/SimUnit.h"
#include "tests/cli/FlatJson.h"
#include "tests/cli/Processes.h"

namespace kelvane::cli {
namespace {

using testing::CliProcess;
using testing::CliRun;
using ::testing::HasSubstr;
using testing::kHangLimitMs;
using testing::ReadJsonLines;

class ServedUnit {
  public:
    explicit ServedUnit(const std::string& preset) : unit_(sim::SimUnit::FromPreset(preset)) {
        serial::PtyServerOptions options;
        // As kelvane-sim in the other end-to-end tests: room for a client slowed by a busy machine.
        options.Timing.LatencyMs = 20;
        server_ = serial::PtyServer::Start(
            [this](uint8_t byte) {
                {
                    std::lock_guard lock(mutex_);
                    received_ += static_cast<char>(byte);
                }
                return unit_->OnByte(byte);
            },
            options, &why_);
    }

    bool Ok() const { return server_ != nullptr; }
    const std::string& Why() const { return why_; }
    std::string Device() const { return server_->DevicePath(); }
    std::string Received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

    // Waits until the condition holds for what the unit received; false when the limit passed first.
    bool WaitUntilReceived(const std::function<bool(const std::string&)>& condition) const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangLimitMs);
        while (!condition(Received())) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

  private:
    std::unique_ptr<sim::SimUnit> unit_;
    mutable std::mutex mutex_;
    std::string received_;
    std::string why_;
    std::unique_ptr<serial::PtyServer> server_;
};

bool WaitForOutputLine(const CliProcess& cli) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangLimitMs);
    while (cli.OutSoFar().find('\n') == std::string::npos) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The port is free again: no exclusive mark left on the terminal, and it opens.
void ExpectPortFree(const std::string& device) {
    std::string why;
    auto line = serial::OpenSerialLine(device, &why);
    EXPECT_NE(line, nullptr) << why;
}

bool AllLinesAreJson(const std::string& out) {
    const auto lines = ReadJsonLines(out);
    return !lines.empty() &&
           std::all_of(lines.begin(), lines.end(), [](const auto& line) { return line.has_value(); });
}

TEST(CliPortOwnership, ASecondProgramIsRefusedWithTheHolderNamed) {
    ServedUnit unit("smart");
    ASSERT_TRUE(unit.Ok()) << unit.Why();
    CliProcess polling({"--port", unit.Device(), "poll", "--cycles", "1000000"});
    ASSERT_TRUE(WaitForOutputLine(polling));

    CliProcess second({"--port", unit.Device(), "identify"});
    const CliRun refused = second.Finish();

    EXPECT_EQ(refused.Status, 2);
    EXPECT_THAT(refused.Err, HasSubstr("Unable to open COM Port to communicate with UPS\n"));
    EXPECT_THAT(refused.Err,
                HasSubstr("in use by process " + std::to_string(polling.Pid()) + " (kelvane-cli)"));
    EXPECT_EQ(refused.Out, "");

    ::kill(polling.Pid(), SIGINT);
    const CliRun polled = polling.Finish();
    EXPECT_EQ(polled.Status, 130) << polled.Err;
    EXPECT_TRUE(AllLinesAreJson(polled.Out)) << polled.Out;
    EXPECT_EQ(unit.Received().back(), 'R');
    ExpectPortFree(unit.Device());
}

// Each stop ends at a step boundary: what was printed is whole, the unit gets its "R", the port is freed.
TEST(CliSignals, StopsALoopAndAPollAtTheNextStep) {
    struct Case {
        const char* Name;
        std::vector<std::string> Command;
        int Signal;
        std::function<bool(const std::string&)> Running;  // from what the unit received
        int Status;
    };
    const auto steps = [](const std::string& received) {
        return std::count(received.begin(), received.end(), '-') >= 5;
    };
    const auto secondCycle = [](const std::string& received) {
        return std::count(received.begin(), received.end(), 'Y') >= 4;
    };
    const Case cases[] = {
        {"SIGTERM in a constant loop", {"const", "0", "00"}, SIGTERM, steps, 143},
        {"SIGINT in a poll", {"poll", "--cycles", "1000000"}, SIGINT, secondCycle, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ServedUnit unit("smart");
        ASSERT_TRUE(unit.Ok()) << unit.Why();
        std::vector<std::string> args{"--port", unit.Device()};
        args.insert(args.end(), c.Command.begin(), c.Command.end());
        CliProcess cli(args);
        ASSERT_TRUE(unit.WaitUntilReceived(c.Running));
        ::kill(cli.Pid(), c.Signal);
        const CliRun run = cli.Finish();

        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_TRUE(AllLinesAreJson(run.Out)) << run.Out;
        EXPECT_EQ(unit.Received().back(), 'R');
        ExpectPortFree(unit.Device());
        if (c.Command[0] == "const") {
            const auto object = ReadJsonLines(run.Out).at(0);
            ASSERT_TRUE(object.has_value());
            EXPECT_EQ(object->Text("ended"), "stopped");
            EXPECT_GE(object->Number("steps"), 5);
            EXPECT_LT(object->Number("steps"), 0x9C);  // the whole way down from 9C
            EXPECT_NE(object->Text("Const0Text"), "00");
        }
    }
}

// kelvane-cli poll | head -1: once the reader is gone the poll ends instead of polling on.
TEST(CliSignals, AClosedPipeEndsThePoll) {
    ServedUnit unit("smart");
    ASSERT_TRUE(unit.Ok()) << unit.Why();
    kelvane::testing::ScratchFolder scratch;
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t cli =
        testing::Spawn({KELVANE_CLI_PATH, "--port", unit.Device(), "poll", "--cycles", "1000000"}, pipeFds[1],
                       scratch.Path() / "err");
    ::close(pipeFds[1]);
    std::string first;
    char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1 && byte != '\n') first += byte;
    ::close(pipeFds[0]);

    EXPECT_EQ(testing::WaitForExit(cli), 141);
    EXPECT_THAT(first, HasSubstr("\"cycle\":1"));
    EXPECT_EQ(unit.Received().back(), 'R');
    ExpectPortFree(unit.Device());
}

// A second Ctrl-C does not wait for the step to end (here the identification's 1.5 s pause), and still
// leaves the port free for the next program.
TEST(CliSignals, ASecondCtrlCEndsAtOnce) {
    ServedUnit unit("smart");
    ASSERT_TRUE(unit.Ok()) << unit.Why();
    CliProcess cli({"--port", unit.Device(), "identify"});
    ASSERT_TRUE(unit.WaitUntilReceived(
        [](const std::string& received) { return received.find('1') != std::string::npos; }));
    ::kill(cli.Pid(), SIGINT);
    // Two signals sent back to back may arrive as one; the pause is far shorter than the unit's.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(cli.Pid(), SIGINT);
    const CliRun run = cli.Finish();

    EXPECT_EQ(run.Status, 130);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(unit.Received().back(), 'R');
    const int fd = ::open(unit.Device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int exclusive = -1;
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(fd);
    ExpectPortFree(unit.Device());
}

}  // namespace
}  // namespace kelvane::cli
