// A simulated unit served inside this process, for systems where the window has no pseudo-terminal to
// serve it on. Lines opened on the port behave as one on a real port to that unit: its answers arrive
// byte by byte as the steady clock reaches them (AnswerScheduler's timing), received zero bytes are
// dropped, and the usual time-out rules end every read.
//
// The port takes one line at a time, as a real port does. Unplug() cuts it as if the adapter were
// pulled: reads and writes of an open line fail with "device unexpectedly removed", and no line opens
// again. The handler is called on the thread that drives the line, under the port's lock.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "serial/AnswerScheduler.h"
#include "ups/SerialLine.h"

namespace kelvane::serial {

class InProcessPort : public std::enable_shared_from_this<InProcessPort> {
  public:
    // `unprompted` gives what the unit sends on its own between answers (its alerts).
    static std::shared_ptr<InProcessPort> Serve(AnswerScheduler::Handler handler, ServeTiming timing,
                                                AnswerScheduler::Unprompted unprompted = {});

    // A line to the unit; null, with the reason in *why, while another line has the port or once it is
    // unplugged.
    std::unique_ptr<SerialLine> Open(std::string* why);

    void Unplug();

  private:
    InProcessPort(AnswerScheduler::Handler handler, ServeTiming timing, AnswerScheduler::Unprompted unprompted);
    friend class InProcessLine;

    std::mutex mutex_;
    std::condition_variable unplugged_;
    AnswerScheduler scheduler_;
    std::string arrived_;  // answer bytes that have reached the host and are not read yet
    bool open_ = false;
    bool pulled_ = false;
};

}  // namespace kelvane::serial
