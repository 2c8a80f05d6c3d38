#!/usr/bin/env bash
# A manual says what its program's --help says: every option of the help is in the manual, and the
# manual carries the program's version.
# Usage: check-manuals.sh PROGRAM MANUAL [PROGRAM MANUAL]...
set -uo pipefail
failed=0
while [ $# -ge 2 ]; do
    program=$1 manual=$2
    shift 2
    if [ ! -s "$manual" ]; then
        echo "FAIL: $manual is missing"
        failed=1
        continue
    fi
    # The manual's text as man shows it, without hyphenation or line filling getting in the way.
    text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$manual")
    for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" <<<"$text" || { echo "FAIL: $manual lacks $option"; failed=1; }
    done
    version=$("$program" --version | awk '{print $2}')
    grep -q "$version" <<<"$text" || { echo "FAIL: $manual is not of version $version"; failed=1; }
done
exit $failed
