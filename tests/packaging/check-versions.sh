#!/usr/bin/env bash
# Every program answers --version with its name and the project's version, and nothing else.
# Usage: check-versions.sh VERSION PROGRAM...
set -uo pipefail
expected=$1
shift
failed=0
for program in "$@"; do
    name=$(basename "$program")
    # Only standard output: Qt may warn about the environment on standard error.
    output=$("$program" --version 2>/dev/null)
    status=$?
    # The window names itself by its application name.
    [ "$name" = kelvane ] && name=Kelvane
    if [ $status -ne 0 ] || [ "$output" != "$name $expected" ]; then
        echo "FAIL: $program --version gave status $status and \"$output\", expected \"$name $expected\""
        failed=1
    fi
done
exit $failed
