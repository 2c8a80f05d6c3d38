#!/usr/bin/env bash
# Cross-builds the Qt-free parts (ups/, serial/, files/, sim/, cli/) and their tests for 64-bit Windows
# with MinGW-w64, into build-windows/ (or $KELVANE_WINDOWS_BUILD_DIR). kelvane-cli.exe ends up in its
# cli/ folder. Installs the cross compiler, Wine and GoogleTest's sources from Debian when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVANE_WINDOWS_BUILD_DIR:-$here/build-windows}

"$here/scripts/install-deps.sh" --for windows

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KELVANE_BUILD_TYPE:-RelWithDebInfo} \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DKELVANE_GTEST_SOURCE=/usr/src/googletest \
    -DKELVANE_UI=OFF -DKELVANE_BENCH=OFF -DKELVANE_TESTS=ON -DKELVANE_WERROR=ON "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "${KELVANE_JOBS:-$(nproc)}"
echo "kelvane-cli.exe: $build/cli/kelvane-cli.exe"
