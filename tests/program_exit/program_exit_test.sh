#!/usr/bin/env bash
# Starts the program on a network file and ends it each way it can end, each
# run in a home of its own: every run must end by itself, with code 0, and
# print no sanitizer report (a sanitizer build stops at its first report, so
# code 0 also means none was found; the text check catches recoverable ones).
# Usage: program_exit_test.sh <program_exit_check executable> <network file>
set -euo pipefail
program=$1
network=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for way in quit-key exit-menu close sigterm sighup sigterm-at-offer; do
    home=$work/$way
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    code=0
    HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
        XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime TESSARAN_EXIT_BY=$way \
        timeout 120 "$program" "$network" >"$home/output.log" 2>&1 || code=$?
    if [ "$code" != 0 ] || grep -qE 'runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer' "$home/output.log"; then
        echo "Ended by $way: exit code $code"
        cat "$home/output.log"
        failed=1
    else
        echo "Ended by $way: exit code 0, no sanitizer report"
    fi
done
exit $failed
