#!/usr/bin/env bash
# End to end on the real program: the edit box's clipboard and case keys, pressed as a user
# presses them. Quorvel starts on a document of two labels with the first one current; in the edit
# box Ctrl+A and Ctrl+X cut the whole text, Ctrl+V twice pastes it back twice, Ctrl+A and Ctrl+U
# turn the selection to upper case, a Ctrl+V at the end adds the cut text once more and Ctrl+E
# stops the wrapping; then the keyboard moves to the second label. The first label's section on
# disk must hold exactly what those keys made of it.
#
# Usage: edit_keys_e2e.sh QUORVEL_BINARY
# Exit status: 0 passed; 1 failed (the reason on stderr); 77 skipped (xvfb-run is not installed).
#
# Nothing depends on fonts: the text is ASCII, the check reads the file, and the two clicks land
# well inside the edit box and the tree's empty space for any menu bar height.
set -uo pipefail

label_one='first'
label_two='second'
text_one='alpha Line'
text_two='beta line'
expected='ALPHA LINEALPHA LINEalpha Line'

e2e_name=edit_keys_e2e
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

work=''
document=''
title=''

first_label_saved() { [ "$(section_lines "$document" "[#$label_one]")" = "$expected" ]; }

drive() {
    work=$1
    document="$work/notes.txt"
    title="Quorvel - $document"
    start_program "$work"

    xdotool mousemove --window "$window" 250 300 click 1
    xdotool key --delay 80 ctrl+a ctrl+x ctrl+v ctrl+v ctrl+a ctrl+u ctrl+End ctrl+v ctrl+e
    move_in_tree Down
    wait_for 15 first_label_saved ||
        fail "the first label does not hold '$expected'; the document: $(shown "$document")"

    close_program "$work"
}

if [ "${1:-}" = "--drive" ]; then
    drive "$2"
    exit 0
fi

prepare_run "${1:?usage: edit_keys_e2e.sh QUORVEL_BINARY}"
write_two_label_notebook

run_in_display "$0"

[ "$(section_lines "$document" "[#$label_one]")" = "$expected" ] ||
    fail "the first label does not hold '$expected'; the document: $(shown "$document")"
[ "$(section_lines "$document" "[#$label_two]")" = "$text_two" ] ||
    fail "the second label changed; the document: $(shown "$document")"
echo "edit_keys_e2e passed"
