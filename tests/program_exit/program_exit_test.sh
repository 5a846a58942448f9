#!/usr/bin/env bash
# Starts the program on a network file and ends it each way it can end, each
# run in a home of its own: every run must end by itself, with code 0, and
# print no sanitizer report (a sanitizer build stops at its first report, so
# code 0 also means none was found; the text check catches recoverable ones).
# Then the same with each window the main window opens: the session ends
# (SIGTERM) while it is open, after a change to the network, whose backup
# must be recorded; the kept pump editor and library are also closed and the
# program then ended by Ctrl+Q or by closing its window. And the session
# ends while a length typed into the pipe panel's box waits unconfirmed:
# the backup must hold it. Then the logout table: every number box of the
# main window's item panels holding an entry not confirmed (one the box
# refuses, one its panel corrects with a message, an empty box, a valid
# one), each fitting calculator holding a refused 0 and each item dialog a
# refused entry, by SIGTERM and SIGHUP. Nobody answers anything after the
# signal: a window shown then, a program still running a few seconds
# later, or a backup without the work done before the signal fails the run.
# The signal's path is one for both signals: a valid and an empty entry go
# by one each, what may show a message by both.
# Runs go side by side, a few at a time.
# Usage: program_exit_test.sh <program_exit_check executable> <network file>
set -euo pipefail
program=$1
network=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# window opened (or "-" for none, or the entry typed in the main window)
# and the ways the program is ended with it
runs=(
    "- quit-key exit-menu close sigterm sighup sigterm-at-offer"
    "pipe-length-entry sigterm sighup"
    "pump-editor sigterm quit-key close"
    "pump-editor-speed-typed sigterm quit-key"
    "pump-editor-curve-cell-open sigterm quit-key"
    "pump-library sigterm quit-key"
    "demands sigterm"
    "flow-control sigterm"
    "component sigterm"
    "free-text sigterm"
    "background-picture sigterm"
    "pipe-grid sigterm"
    "fittings sigterm"
    "fluids sigterm"
    "pipe-sizes sigterm"
    "report sigterm"
    "options sigterm"
)
panel_boxes=(
    pipe:RightEditPipeLength pipe:RightEditPipeDiameter pipe:RightEditPipeRoughness
    tank:RightEditSurfacePressure tank:RightEditLiquidLevel tank:RightEditTankElevation
    end-pressure:RightEditSurfacePressure end-pressure:RightEditTankElevation joint:RightEditJointElevation
)
for box in "${panel_boxes[@]}"; do
    runs+=("entry:$box:refused sigterm sighup" "entry:$box:empty sighup" "entry:$box:valid sigterm")
done
runs+=(
    "entry:tank:RightEditSurfacePressure:corrected sigterm sighup"
    "entry:end-pressure:RightEditSurfacePressure:corrected sigterm sighup"
    "entry:joint:RightEditDemandOutFlow:corrected sigterm sighup"
)
for calculator in SuddenEnlargementBitBtn SuddenContractionBitBtn GradualEnlargementBitBtn \
    GradualContractionBitBtn PipeEntranceRadiusBitBtn LongPipeBendBitBtn; do
    runs+=("calculator:$calculator sigterm sighup")
done
for window in pump-editor demands flow-control component options fluids pipe-sizes free-text background-picture; do
    runs+=("refused:$window sigterm sighup")
done

# A run's verdict goes to its folder's verdict file; its output is kept
# there for a failure.
run_one() {
    local window=$1 way=$2 home name
    name=$way
    [ "$window" = - ] || name="$way with $window open"
    home=$work/${window}_$way
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    local unsaved=0
    [ "$window" != - ] && { [ "$way" = sigterm ] || [ "$way" = sighup ]; } && unsaved=1
    local code=0
    HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
        XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime TESSARAN_EXIT_BY=$way \
        TESSARAN_EXIT_WITH=$([ "$window" = - ] || echo "$window") TESSARAN_UNSAVED=$unsaved \
        timeout 120 "$program" "$network" >"$home/output.log" 2>&1 || code=$?
    local fault=""
    if [ "$code" != 0 ]; then
        fault="exit code $code"
    elif grep -qE 'runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer' "$home/output.log"; then
        fault="a sanitizer report"
    elif [ "$unsaved" = 1 ] && ! backup_recorded "$home/data/Tessaran/AutoSaveFiles"; then
        fault="no backup of the unsaved change recorded"
    fi
    if [ -n "$fault" ]; then
        { echo "Ended by $name: $fault"; cat "$home/output.log"; } >"$home/verdict"
        return
    fi
    local said="exit code 0, no sanitizer report"
    [ "$unsaved" = 1 ] && said="$said, backup recorded"
    echo "Ended by $name: $said" >"$home/verdict"
}

# The record names a backup file in its folder, and the file is there.
backup_recorded() {
    local folder=$1 record backup
    for record in "$folder"/Backups_*.txt; do
        [ -f "$record" ] || continue
        while IFS=$'\t' read -r backup _; do
            [ -n "$backup" ] && [ -s "$folder/$backup" ] && return 0
        done <"$record"
    done
    return 1
}

jobs_at_once=$(nproc)
((jobs_at_once > 4)) && jobs_at_once=4
homes=()
for run in "${runs[@]}"; do
    read -r window ways <<<"$run"
    for way in $ways; do
        while (($(jobs -rp | wc -l) >= jobs_at_once)); do
            wait -n || true
        done
        homes+=("$work/${window}_$way")
        run_one "$window" "$way" &
    done
done
wait

failed=0
for home in "${homes[@]}"; do
    if [ ! -f "$home/verdict" ]; then
        echo "No verdict from $home"
        failed=1
        continue
    fi
    cat "$home/verdict"
    grep -q "^Ended by .*: exit code 0, no sanitizer report" "$home/verdict" || failed=1
done
exit $failed
