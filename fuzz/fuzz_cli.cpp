// kelvane-cli as a whole, in process: arbitrary command lines against a simulated unit whose answers the
// input may spoil. Every run ends with a documented status; a usage error prints nothing on the standard
// output; whatever is printed is plain ASCII, one JSON object a line (or the help text).
//
// Files a command writes land in a scratch folder, the working folder while the command runs, emptied
// after every run: arguments that hold a "/" are left out, so no input can name a path outside it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "fuzz/FuzzedUnit.h"

namespace {

using namespace kelvane;
using fuzz::Require;

std::filesystem::path ScratchFolder() {
    static const std::filesystem::path folder = [] {
        char name[] = "/tmp/kelvane-fuzz-cli-XXXXXX";
        Require(mkdtemp(name) != nullptr);
        static std::string made = name;
        std::atexit([] { rmdir(made.c_str()); });
        return std::filesystem::path(name);
    }();
    return folder;
}

void CheckOutput(const std::string& out, bool help) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        for (const char c : line) Require(c >= 0x20 && c <= 0x7E);
        if (!help) Require(line.size() >= 2 && line.front() == '{' && line.back() == '}');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = ScratchFolder();
    FuzzedDataProvider input(data, size);
    std::vector<std::string> args;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 12);
    for (std::size_t i = 0; i < count; ++i) {
        std::string arg = input.ConsumeRandomLengthString(40);
        if (arg.find('/') != std::string::npos) return -1;
        args.push_back(std::move(arg));
    }
    const std::unique_ptr<sim::SimUnit> unit = fuzz::PickUnit(input);
    fuzz::NoSleep sleeper;
    double now = 0;
    cli::CliEnvironment environment;
    environment.Opener = [&](const std::string& port, std::string* why) -> std::unique_ptr<SerialLine> {
        if (port.empty() || port[0] == '-') {
            if (why) *why = "no such port";
            return nullptr;
        }
        return std::make_unique<fuzz::FuzzedUnitLine>(*unit, input, 4000);
    };
    environment.Pauses = &sleeper;
    environment.NowMs = [&now] { return now += 7.5; };

    std::ostringstream out;
    std::ostringstream err;
    // Only the command runs in the scratch folder; the fuzzer's own corpus and artifact paths are
    // relative to where it was started.
    const int home = open(".", O_RDONLY | O_DIRECTORY);
    Require(home >= 0 && chdir(folder.c_str()) == 0);
    const int status = cli::RunCli(args, out, err, environment);
    Require(fchdir(home) == 0 && close(home) == 0);
    Require(status >= 0 && status <= 6);
    if (status == 1) Require(out.str().empty() && !err.str().empty());
    // --help and --version print text, every command JSON.
    const bool text = out.str().rfind("Usage: kelvane-cli", 0) == 0 || out.str().rfind("kelvane-cli ", 0) == 0;
    CheckOutput(out.str(), status == 0 && text);

    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    return 0;
}
