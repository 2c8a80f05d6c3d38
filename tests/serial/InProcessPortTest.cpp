#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "serial/InProcessPort.h"
#include "serial/LineErrors.h"

namespace kelvane::serial {
namespace {

// Long enough that a read ending by it instead of by the rule under test is plainly the fault.
constexpr uint32_t kNever = 60000;

std::shared_ptr<InProcessPort> ServeAnswers(std::map<uint8_t, std::string> answers) {
    return InProcessPort::Serve(
        [answers = std::move(answers)](uint8_t byte) {
            const auto found = answers.find(byte);
            return found == answers.end() ? std::string() : found->second;
        },
        ServeTiming{true, 0, 0});
}

std::pair<std::string, ReadEnd> ReadText(SerialLine& line, std::size_t k, bool stopAtLineEnd) {
    std::vector<uint8_t> buffer(k);
    const ReadResult result = line.Read(buffer.data(), k, stopAtLineEnd, false);
    return {std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.Count)), result.End};
}

TEST(InProcessPort, PacedAnswersEndAtTheLineEndAndLeaveTheRestForThePurge) {
    auto port = ServeAnswers({{'Y', std::string("S\0M\r\n", 5) + "!"}, {'A', "OK\r\n"}});
    std::string why;
    auto line = port->Open(&why);
    ASSERT_NE(line, nullptr) << why;
    line->SetTimeouts({kNever, 0, kNever, 0, 0});

    ASSERT_TRUE(line->WriteByte('Y'));
    // The zero byte is dropped, the read ends at CR LF, the alert behind it stays in the line.
    EXPECT_EQ(ReadText(*line, 10, true), std::make_pair(std::string("SM\r\n"), ReadEnd::LineEnd));
    EXPECT_EQ(ReadText(*line, 1, false), std::make_pair(std::string("!"), ReadEnd::Count));

    ASSERT_TRUE(line->WriteByte('A'));
    EXPECT_EQ(ReadText(*line, 2, true), std::make_pair(std::string("OK"), ReadEnd::Count));
    EXPECT_EQ(ReadText(*line, 2, true), std::make_pair(std::string("\r\n"), ReadEnd::Count));

    // An answer that has arrived in full is gone after a purge.
    ASSERT_TRUE(line->WriteByte('A'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    line->PurgeInput();
    // A unit that does not answer: the total time-out ends the read with nothing.
    line->SetTimeouts({600, 0, 30, 0, 0});
    ASSERT_TRUE(line->WriteByte('?'));
    EXPECT_EQ(ReadText(*line, 4, true), std::make_pair(std::string(), ReadEnd::Total));
}

TEST(InProcessPort, OneLineAtATimeAndUnpluggingFailsTheOpenLine) {
    auto port = ServeAnswers({});
    std::string why;
    auto first = port->Open(&why);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(port->Open(&why), nullptr);
    EXPECT_EQ(why, "the port is in use");
    ASSERT_TRUE(first->Close());
    auto second = port->Open(&why);
    ASSERT_NE(second, nullptr) << why;

    // A read with no time-out at all waits for its byte; pulling the adapter ends it.
    second->SetTimeouts({});
    std::thread puller([&port] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        port->Unplug();
    });
    uint8_t byte = 0;
    EXPECT_EQ(second->Read(&byte, 1, false, false).End, ReadEnd::Failed);
    puller.join();
    EXPECT_EQ(second->LastError(), kDeviceRemoved);
    EXPECT_FALSE(second->WriteByte('Y'));
    EXPECT_EQ(port->Open(&why), nullptr);
    EXPECT_EQ(why, kDeviceRemoved);
}

}  // namespace
}  // namespace kelvane::serial
