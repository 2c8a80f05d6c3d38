#!/usr/bin/env bash
# Builds the Debian package of Kelvane with CPack into the build folder (build/ or $KELVANE_BUILD_DIR) and
# prints its path. With --check it then checks what a user would get: the file list, the control data
# (Depends on the Qt 6 and ALSA run-time libraries), the desktop entry and the AppStream metainfo.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVANE_BUILD_DIR:-$here/build}
check=0
[ "${1:-}" = --check ] && check=1

"$here/scripts/install-deps.sh" --for test
KELVANE_TARGETS="kelvane kelvane-cli kelvane-sim manpages" "$here/scripts/build.sh"
rm -f "$build"/kelvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kelvane_*.deb)
echo "$deb"
[ $check -eq 1 ] || exit 0

fail() { echo "package check: $*" >&2; exit 1; }
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for wanted in ./usr/bin/kelvane ./usr/bin/kelvane-cli ./usr/bin/kelvane-sim \
    ./usr/share/applications/org.kelvane.Kelvane.desktop \
    ./usr/share/icons/hicolor/scalable/apps/org.kelvane.Kelvane.svg \
    ./usr/share/metainfo/org.kelvane.Kelvane.metainfo.xml \
    ./usr/share/man/man1/kelvane-cli.1 ./usr/share/man/man1/kelvane-sim.1; do
    grep -qx -- "$wanted" <<<"$files" || fail "$wanted is missing from $deb"
done
# Nothing of the build may slip in: no tests, benchmarks or static libraries.
if grep -E '\.a$|tests_|bench_|/include/' <<<"$files"; then fail "files that do not belong in $deb"; fi

info=$(dpkg-deb -I "$deb")
version=$(dpkg-deb -f "$deb" Version)
grep -q "project(Kelvane VERSION $version " "$here/CMakeLists.txt" || fail "version $version is not the project's"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libasound2 libstdc++6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q dialout <<<"$info" || fail "the description does not mention the dialout group"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/org.kelvane.Kelvane.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.kelvane.Kelvane.metainfo.xml"
# The entry's command starts the window from the package (offscreen here): it is still running when the
# time-out ends it.
command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$unpacked/usr/share/applications/org.kelvane.Kelvane.desktop")
status=0
KELVANE_CONFIG="$unpacked/options.conf" QT_QPA_PLATFORM=offscreen timeout 5 "$unpacked/usr/bin/$command" || status=$?
[ $status -eq 124 ] || fail "the desktop entry's $command did not stay up (status $status)"
echo "package check: $deb is complete"
