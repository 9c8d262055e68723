#!/usr/bin/env bash
# End to end on a first run: no settings file and no argument, so the window starts empty. The
# user opens notes.txt through 打开 (Ctrl+O, the path typed into the file dialog), moves to its
# first label and types; opens other.txt with that edit still pending, moves to its label and
# types again; then closes the window. Both typed texts must be in their sections on disk: the
# first run saves automatically, and 打开 saves the label being left before it replaces the box.
#
# Usage: first_run_e2e.sh QUORVEL_BINARY
# Exit status: 0 passed; 1 failed (the reason on stderr); 77 skipped (xvfb-run is not installed).
set -uo pipefail

e2e_name=first_run_e2e
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

typed_one=' typed-first'
typed_two=' typed-second'

work=''
notes=''
other=''
title='Quorvel - '

first_saved() { [ "$(section_lines "$notes" '[#first]')" = "alpha line$typed_one" ]; }

# Through 打开's file dialog: the file name field has the focus, the path goes in whole.
open_document() {
    xdotool key --delay 50 ctrl+o
    wait_for 10 eval '[ "$(xdotool getactivewindow getwindowname)" != "$title" ]' ||
        fail "no file dialog appeared"
    sleep 0.5
    xdotool type --delay 20 "$1"
    xdotool key --delay 50 Return
    wait_for 10 caption_is "Quorvel - $1" ||
        fail "the caption does not show $1: '$(xdotool getwindowname "$window")'"
}

# A click on the tree's empty space keeps the selected node; Down moves on to the next one,
# which is the document's first label after 打开 selected the document's node.
next_label() {
    move_in_tree Down
    sleep 0.3
}

type_at_end() {
    xdotool mousemove --window "$window" 250 300 click 1
    xdotool key --delay 50 ctrl+End
    xdotool type --delay 40 "$1"
}

drive() {
    work=$1
    notes="$work/notes.txt"
    other="$work/other.txt"
    start_program "$work"

    open_document "$notes"
    next_label
    type_at_end "$typed_one"

    open_document "$other"
    wait_for 10 first_saved ||
        fail "打开 did not save the pending edit first; notes.txt: $(shown "$notes")"
    next_label
    type_at_end "$typed_two"

    close_program "$work"
}

if [ "${1:-}" = "--drive" ]; then
    drive "$2"
    exit 0
fi

prepare_run "${1:?usage: first_run_e2e.sh QUORVEL_BINARY}"
notes="$work/notes.txt"
other="$work/other.txt"
printf '%s\r\n' '[#first]' 'alpha line' '[#second]' >"$notes"
printf '%s' 'beta line' >>"$notes"
printf '%s\r\n' '[#third]' >"$other"
printf '%s' 'gamma line' >>"$other"

run_in_display "$0"

[ "$(section_lines "$notes" '[#first]')" = "alpha line$typed_one" ] ||
    fail "notes.txt's first label does not hold the typed text: $(shown "$notes")"
[ "$(section_lines "$notes" '[#second]')" = 'beta line' ] ||
    fail "notes.txt's second label changed: $(shown "$notes")"
[ "$(section_lines "$other" '[#third]')" = "gamma line$typed_two" ] ||
    fail "other.txt's label does not hold the typed text: $(shown "$other")"
echo "first_run_e2e passed"
