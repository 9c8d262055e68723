#!/usr/bin/env bash
# End to end on 系统工具, 使用帮助(&H) and 关于(&A): under a virtual X display with a window
# manager, Quorvel runs with a search path holding only stand-ins for the desktop's programs (each
# writes its name and arguments to a log). Each item of 功能(&T) > 系统工具 is chosen from the
# keyboard in turn and must start the first stand-in of its list, a terminal running the command
# where the list ends in one. 使用帮助(&H) shows the box titled 帮助; 关于(&A) shows the window
# titled 关于, and a click on its label hands the guide's file URL to xdg-open while the window
# stays open.
#
# Usage: tools_e2e.sh QUORVEL_BINARY
# Exit status: 0 passed; 1 failed (the reason on stderr); 77 skipped (xvfb-run is not installed).
# QUORVEL_E2E_SHOTS=dir keeps screenshots of the help box and the about window there.
set -uo pipefail

e2e_name=tools_e2e
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

work=''
title=''
program_path=''
main_window=''

shoot() {
    [ -n "${QUORVEL_E2E_SHOTS:-}" ] || return 0
    mkdir -p "$QUORVEL_E2E_SHOTS"
    import -window root "$QUORVEL_E2E_SHOTS/$1.png"
}

# The stand-ins, one or none per list; xterm is the only terminal, and top and dconf are there for
# the commands it runs.
stand_ins='galculator gnome-control-center xterm top dconf filelight partitionmanager xdg-open'

install_stand_ins() {
    mkdir -p "$work/bin"
    for name in $stand_ins; do
        # shellcheck disable=SC2016 # $0 and $* belong to the stand-in
        printf '#!/bin/sh\nprintf "%%s\\n" "${0##*/} $*" >>"%s"\n' "$work/started.log" \
            >"$work/bin/$name"
        chmod 755 "$work/bin/$name"
    done
}

lines_started() { [ "$(wc -l <"$work/started.log" 2>/dev/null || echo 0)" -ge "$1" ]; }

# 功能(&T) > 系统工具 > its item $1 (0 the first), from the keyboard.
choose_tool() {
    xdotool key --delay 80 alt+t Down Down Down Down Right
    for ((i = 0; i < $1; ++i)); do
        xdotool key --delay 80 Down
    done
    xdotool key --delay 80 Return
}

drive() {
    work=$1
    title='Quorvel - '
    program_path="$work/bin"
    start_program "$work"
    main_window=$window

    for ((item = 0; item < 7; ++item)); do
        choose_tool "$item"
        wait_for 10 lines_started $((item + 1)) || fail "item $item of 系统工具 started nothing"
    done
    local expected
    expected=$(printf '%s\n' 'galculator ' 'xterm -e top' 'gnome-control-center ' 'xterm ' \
        'xterm -e sh -c dconf dump /; read -r _' 'filelight ' 'partitionmanager ')
    [ "$(cat "$work/started.log")" = "$expected" ] ||
        fail "系统工具 started, in order: $(cat "$work/started.log")"
    : >"$work/started.log"

    xdotool key --delay 80 alt+h Return
    title='帮助'
    wait_for 10 find_window || fail "no help box; wmctrl sees: $(wmctrl -l)"
    sleep 0.5
    shoot help
    xdotool key --delay 80 Return
    wait_for 10 bash -c "! wmctrl -l | grep -q ' 帮助\$'" || fail "the help box did not close"

    window=$main_window
    wmctrl -i -a "$window"
    xdotool key --delay 80 alt+h Down Return
    title='关于'
    wait_for 10 find_window || fail "no about window; wmctrl sees: $(wmctrl -l)"
    local about=$window
    sleep 0.5
    shoot about
    # 标签1 covers 11..224 × 9..88 of the window's 238 × 127.
    xdotool mousemove --window "$about" 120 50 click 1
    wait_for 10 lines_started 1 || fail "a click on the about label opened nothing"
    sleep 0.5
    local url
    url=$(cat "$work/started.log")
    [[ "$url" == "xdg-open file://"*"/GUIDE.md" ]] || fail "the label opened: $url"
    wmctrl -l | grep -q ' 关于$' || fail "the about window closed after the click"
    wmctrl -i -c "$about"
    wait_for 10 bash -c "! wmctrl -l | grep -q ' 关于\$'" || fail "the about window did not close"

    window=$main_window
    close_program "$work"
}

if [ "${1:-}" = --drive ]; then
    drive "$2"
    exit 0
fi

prepare_run "${1:-}"
install_stand_ins
run_in_display "$0"
echo "$e2e_name passed"
