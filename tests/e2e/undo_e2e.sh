#!/usr/bin/env bash
# End to end on the real program: undo and redo pressed in quick succession in a label of about
# 10 MiB, then the keyboard moves on and auto-save writes the label. Quorvel starts on a document
# whose first label holds 160000 CR LF lines with Chinese text and whose second is short; at the
# end of the long label the user types "abc", Return and "de", presses Ctrl+Z twenty times (more
# than there are steps) and Ctrl+Y four times, which leaves "abc" and a CR LF, then types
# BackSpace and "f". The whole document on disk must then be the old one with "abcf" added.
#
# Usage: undo_e2e.sh QUORVEL_BINARY
# Exit status: 0 passed; 1 failed (the reason on stderr); 77 skipped (xvfb-run is not installed).
set -uo pipefail

label_one='long'
label_two='short'
text_two='tail'

e2e_name=undo_e2e
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

work=''
document=''
title=''

# The long label's lines, each ended by CR LF.
long_lines() {
    LC_ALL=C awk 'BEGIN {
        for (i = 0; i < 160000; ++i)
            printf "%06d 中文 line of the long label, with filler to make it longer\r\n", i }'
}

expected_saved() { cmp -s "$document" "$work/expected.txt"; }

drive() {
    work=$1
    document="$work/notes.txt"
    title="Quorvel - $document"
    start_program "$work"

    xdotool mousemove --window "$window" 250 300 click 1
    xdotool key --delay 80 ctrl+End a b c Return d e
    # One key after the other as fast as the X server takes them, as a held key repeats.
    local keys=() i
    for ((i = 0; i < 20; ++i)); do keys+=(ctrl+z); done
    for ((i = 0; i < 4; ++i)); do keys+=(ctrl+y); done
    xdotool key --delay 5 "${keys[@]}"
    # A key typed now edits the lines the box shows, so a box showing other text than it reads
    # back shows in the file.
    xdotool key --delay 80 BackSpace f
    move_in_tree Down
    wait_for 30 expected_saved ||
        fail "the document is not the old one with 'abcf' typed; it is $(wc -c <"$document") bytes, its long label ends: $(tail -c 80 "$document" | od -c | tail -n 6)"

    close_program "$work"
}

if [ "${1:-}" = "--drive" ]; then
    drive "$2"
    exit 0
fi

prepare_run "${1:?usage: undo_e2e.sh QUORVEL_BINARY}"
document="$work/notes.txt"
{
    printf '[#%s]\r\n' "$label_one"
    long_lines
    printf '[#%s]\r\n%s' "$label_two" "$text_two"
} >"$document"
{
    printf '[#%s]\r\n' "$label_one"
    # The label's text ends before the CR LF that precedes the next header: typing at its end
    # writes after the last line.
    long_lines | head -c -2
    printf 'abcf\r\n[#%s]\r\n%s' "$label_two" "$text_two"
} >"$work/expected.txt"
write_settings_for "$document"

run_in_display "$0"

cmp -s "$document" "$work/expected.txt" ||
    fail "the document changed after the label was saved: $(cmp "$document" "$work/expected.txt")"
echo "undo_e2e passed"
