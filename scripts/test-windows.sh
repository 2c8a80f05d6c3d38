#!/usr/bin/env bash
# The Windows proof without a Windows machine: cross-builds with scripts/build-windows.sh, runs the
# cross-built tests under Wine, then serves a paced simulated unit with the native kelvane-sim on a
# pseudo-terminal, maps Wine's COM1 to it and reads the unit with kelvane-cli.exe through the Win32 API.
# Needs the native build (kelvane-sim) in ${KELVANE_BUILD_DIR:-build}.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
native=${KELVANE_BUILD_DIR:-$here/build}
build=${KELVANE_WINDOWS_BUILD_DIR:-$here/build-windows}
started=$SECONDS

"$here/scripts/build-windows.sh"
echo "Windows cross-build: $((SECONDS - started)) s"

# A Wine of our own, so nothing of the user's is touched and every run starts alike.
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine_started=$SECONDS
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
echo "Wine prefix: $((SECONDS - wine_started)) s"

sim_pid=
twin_pid=
cleanup() {
    for pid in $sim_pid $twin_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# Starts a paced kelvane-sim writing to the file $1 and waits until it has printed its device there on the
# first line; it then serves until it is ended. Its process id is left in started_pid. Not to be called
# in a subshell: the simulator must stay this shell's child.
start_sim() {
    "$native/tools/kelvane-sim" --unit smart --pace >"$1" 2>&1 &
    started_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$1" ] && break
        sleep 0.05
    done
}

sim_out="$build/kelvane-sim.out"
start_sim "$sim_out"
sim_pid=$started_pid
device=$(head -n 1 "$sim_out")
case "$device" in
    /dev/*) ;;
    *) echo "kelvane-sim did not start: $device" >&2; exit 1 ;;
esac
wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$device" /f >/dev/null 2>&1
# The server reads the port map when it starts. Started by hand, so its own chatter goes nowhere.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p >/dev/null 2>&1 </dev/null
# The first program of a fresh server starts Wine's own services, which stay and keep the output they
# were given: they must not hold CTest's pipe open, or CTest waits for them to the time-out.
wine reg query 'HKLM\Software\Wine\Ports' /v COM1 >/dev/null 2>&1 </dev/null

tests_started=$SECONDS
KELVANE_TEST_PORT=COM1 ctest --test-dir "$build" --output-on-failure
echo "Windows tests under Wine: $((SECONDS - tests_started)) s"

cli="$build/cli/kelvane-cli.exe"
identify=$(wine "$cli" --port COM1 identify | tr -d '\r')
echo "identify: $identify"
grep -q '"Family"' <<<"$identify" || { echo "kelvane-cli.exe identify read no unit" >&2; exit 1; }
# The same unit read through termios gives the same answers, byte for byte.
twin_out="$build/kelvane-sim-twin.out"
start_sim "$twin_out"
twin_pid=$started_pid
native_identify=$("$native/cli/kelvane-cli" --port "$(head -n 1 "$twin_out")" identify || true)
kill "$twin_pid" 2>/dev/null; wait "$twin_pid" 2>/dev/null || true
if [ "$identify" != "$native_identify" ]; then
    echo "kelvane-cli.exe and kelvane-cli read the same unit differently:" >&2
    diff <(tr ',' '\n' <<<"$native_identify") <(tr ',' '\n' <<<"$identify") >&2 || true
    exit 1
fi
poll=$(wine "$cli" --port COM1 poll --cycles 3 | tr -d '\r')
echo "$poll"
grep -q '"Online":true' <<<"$poll" || { echo "kelvane-cli.exe poll lost the unit" >&2; exit 1; }
# Each byte takes 10 bits at 2400 baud on the wire; Wine's own cost shows in the ratio.
awk -F'[:,}]' '{
    for (i = 1; i < NF; i++) {
        if ($i ~ /"cycle_ms"/) ms = $(i + 1)
        if ($i ~ /"bytes_tx"/) tx = $(i + 1)
        if ($i ~ /"bytes_rx"/) rx = $(i + 1)
    }
    wire = (tx + rx) * 10000 / 2400
    printf "poll cycle under Wine: %.1f ms for %d bytes (wire %.1f ms), ratio %.2f\n", ms, tx + rx, wire, ms / wire
}' <<<"$poll"
echo "Windows checks: $((SECONDS - started)) s in all"
