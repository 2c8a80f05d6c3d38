#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing, but only those. `--for run` (what ./scripts/run.sh
# needs: the window and the two tools, built and run) or `--for test` (the default: everything, also the
# tests, the benchmarks, the fuzzer and the package), or `--for windows` (the MinGW cross-build and Wine,
# for ./scripts/build-windows.sh). Runs as root; as another user it goes through sudo.
set -euo pipefail

purpose=test
case "${1:-}" in
    --for) purpose=${2:?--for needs run or test} ;;
    --for=*) purpose=${1#--for=} ;;
    "") ;;
    *) echo "usage: $0 [--for run|test|windows]" >&2; exit 1 ;;
esac
case "$purpose" in
    run | test | windows) ;;
    *) echo "$0: --for takes run, test or windows" >&2; exit 1 ;;
esac

# Building and opening the window, kelvane-cli and kelvane-sim.
run_packages=(
    build-essential cmake ninja-build pkg-config g++
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libasound2-dev
    xvfb xauth fonts-dejavu-core
)

# On top of those: the tests, the benchmarks, the fuzzer and the package with its checks.
test_packages=(
    clang libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev
    fonts-dejavu-extra
    locales
    dpkg-dev help2man desktop-file-utils appstream
    poppler-utils
)

# The Windows proof: the cross compiler, Wine to run what it builds, GoogleTest's sources to build with it.
windows_packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64 googletest cmake ninja-build
)

case "$purpose" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    windows) packages=("${windows_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$purpose" = test ] || exit 0

# A locale with a decimal comma, so the tests can show that readings from the unit are read the same way
# whatever the user's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    "${as_root[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
    "${as_root[@]}" locale-gen >/dev/null
fi
