#include "ui/OptionsStore.h"

namespace kelvane {

std::unique_ptr<OptionsBackend> MakeSystemOptionsBackend() {
    // A chosen file still wins, so a technician can carry the options on a stick.
    if (qEnvironmentVariableIsSet("KELVANE_CONFIG")) return MakeIniOptionsBackend(OptionsStore::DefaultPath());
    return MakeRegistryOptionsBackend(QStringLiteral("HKEY_CURRENT_USER\\Software\\Brellmark"));
}

}  // namespace kelvane
