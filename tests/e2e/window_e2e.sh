#!/usr/bin/env bash
# End to end on the real program: under a virtual X display with a window manager, Quorvel starts
# on a sample document of two labels with the first one recorded as current; text is typed into
# the restored label, the keyboard moves to the second label, and the window is closed as a user
# closes it. Then the document on disk must hold the typed text in the first label's section, the
# second section must be intact, and the settings file must record the second label as current.
# On the way, the window must carry the class "quorvel" and the program's icon.
#
# Usage: window_e2e.sh QUORVEL_BINARY
# Exit status: 0 passed; 1 failed (the reason on stderr); 77 skipped (xvfb-run is not installed).
#
# Nothing depends on fonts: labels and typed text are ASCII, the checks read files, and the two
# clicks land well inside the edit box and the tree's empty space for any menu bar height.
set -uo pipefail

typed=' typed-by-e2e'
label_one='first'
label_two='second'
text_one='alpha line'
text_two='beta line'

e2e_name=window_e2e
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

work=''
document=''
title=''

has_icon() { xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (48 x 48)'; }

first_label_saved() { [ "$(section_lines "$document" "[#$label_one]")" = "$text_one$typed" ]; }

drive() {
    work=$1
    document="$work/notes.txt"
    title="Quorvel - $document"
    start_program "$work"

    # The desktop groups the window with its launcher by its class, and shows its icon, which
    # comes right after the window's first paint.
    wait_for 5 has_icon || true
    local properties
    properties=$(xprop -id "$window" WM_CLASS _NET_WM_ICON | head -n 2)
    [[ $properties == *'WM_CLASS(STRING) = '*', "quorvel"'* ]] ||
        fail "the window's class is not quorvel: $properties"
    [[ $properties == *'Icon (48 x 48)'* ]] || fail "the window shows no icon: $properties"

    # Into the edit box (client (0,32), 504 x 544, below the menu bar), at the end of the text.
    xdotool mousemove --window "$window" 250 300 click 1
    xdotool key --delay 50 ctrl+End
    xdotool type --delay 40 "$typed"
    # A click on the tree's empty space (client x 512 to 672) keeps the selected label; Down
    # moves on to the next one.
    move_in_tree Down
    # Leaving the label saves it; wait for that, so that it is not the close that saves.
    wait_for 15 first_label_saved ||
        fail "moving to the next label saved nothing; the document: $(shown "$document")"

    close_program "$work"
}

if [ "${1:-}" = "--drive" ]; then
    drive "$2"
    exit 0
fi

prepare_run "${1:?usage: window_e2e.sh QUORVEL_BINARY}"
write_two_label_notebook

run_in_display "$0"

[ "$(section_lines "$document" "[#$label_one]")" = "$text_one$typed" ] ||
    fail "the first label does not hold the typed text; the document: $(shown "$document")"
[ "$(section_lines "$document" "[#$label_two]")" = "$text_two" ] ||
    fail "the second label changed; the document: $(shown "$document")"
labels=$(LC_ALL=C grep -c '^\[#' "$document")
[ "$labels" -eq 2 ] || fail "the document holds $labels labels instead of 2: $(shown "$document")"
current=$(section_lines "$work/kelmora.ini" '[配置]' | LC_ALL=C sed -n 's/^当前标签=//p')
[ "$current" = "$label_two" ] ||
    fail "[配置] 当前标签 is '$current', not '$label_two': $(shown "$work/kelmora.ini")"
echo "window_e2e passed"
