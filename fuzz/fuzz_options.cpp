// The window's options file as anything may have left it: the store reads whatever the file holds
// without failing, fills in what is missing or unreadable and leaves every readable value as it was, so a
// second start reads the same values and finds nothing more to write.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/OptionsStore.h"

namespace {

using namespace kelvane;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

const std::string& ScratchFile() {
    static const std::string path = [] {
        // Memory-backed where the system has such a folder: every run writes the file twice.
        char inMemory[] = "/dev/shm/kelvane-fuzz-options-XXXXXX";
        char onDisk[] = "/tmp/kelvane-fuzz-options-XXXXXX";
        const char* folder = mkdtemp(inMemory);
        if (folder == nullptr) folder = mkdtemp(onDisk);
        Require(folder != nullptr);
        static std::string made = folder;
        std::atexit([] { rmdir(made.c_str()); });
        return made + "/Kelvane.conf";
    }();
    return path;
}

struct Values {
    bool Bools[3];
    int Integers[3];
    QString Style;
};

Values Read(const OptionsStore& store) {
    return {{store.ReadBool("HexCode"), store.ReadBool("AUTOSU3Gen"), store.ReadBool("SelfTest")},
            {store.ReadInteger("Left"), store.ReadInteger("Top"), store.ReadInteger("Graphics")},
            store.ReadString("Style")};
}

bool Same(const Values& a, const Values& b) {
    for (int i = 0; i < 3; ++i) {
        if (a.Bools[i] != b.Bools[i] || a.Integers[i] != b.Integers[i]) return false;
    }
    return a.Style == b.Style;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // QSettings has no application here and must not look for one in the user's files.
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& path = ScratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr);
    Require(std::fwrite(data, 1, size, file) == size);
    Require(std::fclose(file) == 0);

    const QString name = QString::fromStdString(path);
    Values first;
    {
        OptionsStore store(MakeIniOptionsBackend(name));
        first = Read(store);
        store.WriteMissingDefaults();
        // Filling in what was missing changes no value that was read.
        Require(Same(Read(store), first));
    }
    {
        OptionsStore store(MakeIniOptionsBackend(name));
        Require(Same(Read(store), first));
        for (const OptionDefault& option : OptionDefaults) Require(store.ValueExists(QString::fromLatin1(option.Name)));
    }
    std::remove(path.c_str());
    return 0;
}
