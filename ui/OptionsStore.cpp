/*
 * Keeps the window's options through a pluggable backend. OptionsStore reads each value checked
 * against its kind from OptionDefaults and falls back to the table's default; writes go straight
 * to the backend. Before writing, the INI backend checks the path. When the path may not be
 * written, it holds the values in a map that reads consult first, so the run carries on with them
 * while Flush reports why nothing was saved. The native backend passes everything to QSettings.
 * Write never reports a failure; Flush is where durability and any error surface.
 */
#include "ui/OptionsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <limits>
#include <map>

#include "files/FileWriter.h"

namespace kelvane {
namespace {

// Why the options may not go to path, or empty. QSettings saves by replacing the file, which would turn
// a device node into a file and overwrite a write-protected file; such paths are refused instead.
QString WhyNotWritable(const QString& path) {
    const QFileInfo info(path);
    // A path that does not exist yet is left for QSettings to create.
    if (!info.exists()) return {};
    // A link is saved where it points, as QSettings does.
    const QFileInfo target(info.isSymLink() ? info.symLinkTarget() : path);
    if (!target.exists()) return {};
    if (target.isDir()) return QStringLiteral("Is a directory");
    if (!target.isFile()) return QString::fromLatin1(kNotARegularFile);
    // The superuser may write anything; a file without any write permission is still meant to be kept.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // Either test refuses the path: no write bit at all, or no write access for this process.
    if (!(target.permissions() & anyWrite) || !target.isWritable())
        return QStringLiteral("Permission denied");
    return {};
}

// A path that names something other than a file: it is not even read, since reading a FIFO or a device
// could wait for ever or take someone else's data.
bool IsSomethingElse(const QString& path) {
    const QFileInfo info(path);
    // A missing path does not count; QSettings may create it.
    return info.exists() && !info.isFile();
}

class IniOptionsBackend final : public OptionsBackend {
  public:
    explicit IniOptionsBackend(const QString& path) : Path(path) {
        // Without Settings, every read of the file misses and every write goes to Held.
        if (!IsSomethingElse(path)) Settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }

    std::optional<QVariant> Read(const QString& name) const override {
        // Held values win over the file, so a value written during a refused run reads back as it
        // was written.
        if (const auto held = Held.find(name); held != Held.end()) return held->second;
        if (!Settings || !Settings->contains(name)) return std::nullopt;
        return Settings->value(name);
    }
    // Values for a path that may not be written stay here: once in QSettings, they would be saved when
    // it goes, whatever Flush said.
    void Write(const QString& name, const QVariant& value) override {
        // The check runs again on each write until it finds a reason; once set, the refusal stays
        // for the life of the backend, even if the file later becomes writable.
        if (Refusal.isEmpty()) Refusal = WhyNotWritable(Path);
        if (Refusal.isEmpty() && Settings) {
            Settings->setValue(name, value);
        } else {
            Held[name] = value;
        }
    }
    QString Flush() override {
        if (Refusal.isEmpty()) Refusal = WhyNotWritable(Path);
        // Example: a read-only /etc/k.conf gives "/etc/k.conf\nPermission denied".
        if (!Refusal.isEmpty()) return Path + QLatin1Char('\n') + Refusal;
        if (!Settings) return {};
        // The status is only meaningful after sync, which writes the file.
        Settings->sync();
        if (Settings->status() != QSettings::NoError) {
            return Path + QStringLiteral("\nThe file or its folder cannot be written");
        }
        return {};
    }

  private:
    QString Path;
    std::unique_ptr<QSettings> Settings;
    std::map<QString, QVariant> Held;
    QString Refusal;
};

// The system's own store (the registry under the current user on Windows): no file to guard.
class NativeOptionsBackend final : public OptionsBackend {
  public:
    explicit NativeOptionsBackend(const QString& key) : Settings(key, QSettings::NativeFormat) {}

    std::optional<QVariant> Read(const QString& name) const override {
        if (!Settings.contains(name)) return std::nullopt;
        return Settings.value(name);
    }
    void Write(const QString& name, const QVariant& value) override { Settings.setValue(name, value); }
    QString Flush() override {
        Settings.sync();
        if (Settings.status() != QSettings::NoError) {
            return Settings.fileName() + QStringLiteral("\nThe options cannot be written there");
        }
        return {};
    }

  private:
    QSettings Settings;
};

const OptionDefault* FindDefault(const QString& name) {
    for (const OptionDefault& option : OptionDefaults) {
        // Names compare exactly and case-sensitively; an unknown name gives null.
        if (name == QLatin1String(option.Name)) return &option;
    }
    return nullptr;
}

std::optional<int> AsInteger(const QVariant& value) {
    bool ok = false;
    // Text is trimmed and must be a whole decimal number: " 183 " gives 183 and "abc" gives
    // nothing. Values read from an INI file come back as text, so they take this branch.
    if (value.typeId() == QMetaType::QString) {
        const int number = value.toString().trimmed().toInt(&ok);
        if (ok) return number;
        return std::nullopt;
    }
    // An integer type must fit in int, so a long long of 3000000000 counts as missing; bools,
    // doubles and other types are never integers here.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt ||
        value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::ULongLong) {
        const qlonglong number = value.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<OptionsBackend> MakeIniOptionsBackend(const QString& path) {
    return std::make_unique<IniOptionsBackend>(path);
}

std::unique_ptr<OptionsBackend> MakeRegistryOptionsBackend(const QString& key) {
    return std::make_unique<NativeOptionsBackend>(key);
}

OptionsStore::OptionsStore(std::unique_ptr<OptionsBackend> backend) : Backend(std::move(backend)) {}

QString OptionsStore::DefaultPath() {
    const QString chosen = qEnvironmentVariable("KELVANE_CONFIG");
    // An empty KELVANE_CONFIG counts as unset, and so does an empty XDG_CONFIG_HOME below.
    if (!chosen.isEmpty()) return chosen;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Brellmark/Kelvane.conf");
}

void OptionsStore::WriteMissingDefaults() {
    bool wrote = false;
    for (const OptionDefault& option : OptionDefaults) {
        const QString name = QString::fromLatin1(option.Name);
        // ValueExists reads through the kind check, so a Left of "abc" is replaced with 183; a
        // value held in memory counts as present.
        if (ValueExists(name)) continue;
        if (option.Kind == OptionKind::String) {
            Backend->Write(name, QString::fromLatin1(option.Text));
        } else {
            Backend->Write(name, option.Number);
        }
        wrote = true;
    }
    // Flush runs only when something was written, and its result is not used here.
    if (wrote) Backend->Flush();
}

std::optional<QVariant> OptionsStore::ReadAs(const QString& name, OptionKind kind) const {
    const std::optional<QVariant> value = Backend->Read(name);
    if (!value) return std::nullopt;
    if (kind == OptionKind::String) {
        // A string option must be stored as text; a number stored under Style counts as missing.
        if (value->typeId() == QMetaType::QString) return value;
        return std::nullopt;
    }
    // Boolean and Integer both go through AsInteger and come back as a plain int.
    if (const std::optional<int> number = AsInteger(*value)) return QVariant(*number);
    return std::nullopt;
}

bool OptionsStore::ValueExists(const QString& name) const {
    const OptionDefault* option = FindDefault(name);
    // A name outside the table is checked as text.
    const OptionKind kind = option != nullptr ? option->Kind : OptionKind::String;
    return ReadAs(name, kind).has_value();
}

bool OptionsStore::ReadBool(const QString& name) const {
    // Any nonzero integer reads as true, such as a stored "2". A missing or unreadable value takes
    // the default, and a name not in the table reads false.
    if (const auto value = ReadAs(name, OptionKind::Boolean)) return value->toInt() != 0;
    const OptionDefault* option = FindDefault(name);
    return option != nullptr && option->Number != 0;
}

int OptionsStore::ReadInteger(const QString& name) const {
    if (const auto value = ReadAs(name, OptionKind::Integer)) return value->toInt();
    const OptionDefault* option = FindDefault(name);
    // A name not in the table reads 0 when its value is missing.
    return option != nullptr ? option->Number : 0;
}

QString OptionsStore::ReadString(const QString& name) const {
    if (const auto value = ReadAs(name, OptionKind::String)) return value->toString();
    const OptionDefault* option = FindDefault(name);
    // A string default without text, or an unknown name, gives an empty string.
    return option != nullptr && option->Text != nullptr ? QString::fromLatin1(option->Text) : QString();
}

void OptionsStore::WriteBool(const QString& name, bool value) {
    // Stored as 0 or 1, so ReadAs sees an integer on every backend.
    Backend->Write(name, value ? 1 : 0);
}

void OptionsStore::WriteInteger(const QString& name, int value) {
    Backend->Write(name, value);
}

void OptionsStore::WriteString(const QString& name, const QString& value) {
    Backend->Write(name, value);
}

QString OptionsStore::Flush() {
    return Backend->Flush();
}

}  // namespace kelvane
