/*
 * Options on this system live in the INI file at the default path.
 */
#include "ui/OptionsStore.h"

namespace kelvane {

std::unique_ptr<OptionsBackend> MakeSystemOptionsBackend() {
    return MakeIniOptionsBackend(OptionsStore::DefaultPath());
}

}  // namespace kelvane
