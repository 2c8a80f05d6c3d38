#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test; builds everything again
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there, leaks checked; then builds
# the fuzz targets with clang and gives each a short run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --for test
"$here/scripts/build.sh" -DKELVANE_WERROR=ON -DKELVANE_TESTS=ON -DKELVANE_BENCH=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${KELVANE_BUILD_DIR:-$here/build}" --output-on-failure --parallel "$(nproc)"

# The same suite under the sanitizers, in a build folder of its own, with clang (no benchmarks; unoptimised
# with line tables only, which halves the build and still names file and line in every report). Any report
# fails the test that caused it; leaks are reported at exit. Nothing is suppressed: the system's libraries
# (Qt, fontconfig) report nothing in this suite today.
asan_build="$here/build-asan"
CC=clang CXX=clang++ KELVANE_BUILD_TYPE=Debug KELVANE_BUILD_DIR="$asan_build" "$here/scripts/build.sh" \
    -DKELVANE_TESTS=ON -DKELVANE_BENCH=OFF -DKELVANE_WERROR=OFF -DKELVANE_SANITIZE=address,undefined \
    -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$asan_build" --output-on-failure --parallel "$(nproc)"
if [ -f "$here/fuzz/CMakeLists.txt" ]; then
    fuzz_build="$here/build-fuzz"
    CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKELVANE_UI=OFF -DKELVANE_TESTS=OFF -DKELVANE_BENCH=OFF -DKELVANE_FUZZ=ON >/dev/null
    cmake --build "$fuzz_build" --target fuzz_all --parallel "$(nproc)"
    # A few seconds each keeps CI short; the long runs are made by hand (README, "Fuzzing").
    for target in "$fuzz_build"/fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        dict="$here/fuzz/$(basename "$target").dict"
        dict_option=()
        [ -f "$dict" ] && dict_option=("-dict=$dict")
        echo "$(basename "$target"):"
        log="$fuzz_build/$(basename "$target").log"
        if ! "$target" "${dict_option[@]}" -max_total_time=10 -max_len=2048 -print_final_stats=0 \
            -artifact_prefix="$fuzz_build/" >"$log" 2>&1; then
            tail -n 60 "$log"
            exit 1
        fi
        tail -n 2 "$log"
    done
fi
"$here/scripts/package.sh" --check
# Windows: the cross-built parts under Wine, and kelvane-cli.exe against kelvane-sim through Wine's COM1.
[ "${KELVANE_SKIP_WINDOWS:-0}" = 1 ] || "$here/scripts/test-windows.sh"
echo "All tests passed."
