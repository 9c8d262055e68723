#!/usr/bin/env bash
# End to end on the find and replace window: under a virtual X display with a window manager,
# Quorvel starts on a document of two labels with the first one shown. Ctrl+H opens 查找替换;
# the text to find and its replacement are typed, 全部替换 is clicked; then another text is found
# with 查找 and replaced with 替换, which ends with the message that nothing more is found. The
# user goes back to the main window and moves to the second label. The document on disk must
# then hold every replacement in the first label's section and the second section unchanged,
# although the edit box never had the focus while the replacements were made.
#
# Usage: find_e2e.sh QUORVEL_BINARY
# Exit status: 0 passed; 1 failed (the reason on stderr); 77 skipped (xvfb-run is not installed).
# QUORVEL_E2E_SHOTS=dir keeps screenshots of the find window at work there.
set -uo pipefail

label_one='first'
label_two='second'
text_one='alpha beta alpha'
text_two='gamma alpha'
expected_one='omega omega omega'

e2e_name=find_e2e
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

work=''
document=''
title=''
main_window=''
find_window=''

first_label_saved() { [ "$(section_lines "$document" "[#$label_one]")" = "$expected_one" ]; }

shoot() {
    [ -n "${QUORVEL_E2E_SHOTS:-}" ] || return 0
    mkdir -p "$QUORVEL_E2E_SHOTS"
    import -window root "$QUORVEL_E2E_SHOTS/$1.png"
}

# The window whose caption is $1 (held in $window, as find_window in e2e_lib sets it).
window_titled() {
    title=$1
    wait_for 10 find_window || fail "no window titled '$1' appeared; wmctrl sees: $(wmctrl -l)"
}

# A click inside the find window, at a point in its own pixels.
click_find_window() {
    xdotool mousemove --window "$find_window" "$1" "$2" click 1
    sleep 0.3
}

drive() {
    work=$1
    document="$work/notes.txt"
    title="Quorvel - $document"
    start_program "$work"
    main_window=$window

    xdotool key --delay 50 ctrl+h
    window_titled '查找替换'
    find_window=$window
    wait_for 10 is_active || fail "the find window did not become active"
    # It opens where the main window's edit box is; the user moves it aside to watch the box.
    xdotool windowmove "$find_window" 300 500
    sleep 0.3
    # 查找框 comes first in the tab order and has the focus; Tab goes on to 按钮_查找, then 替换框.
    xdotool type --delay 40 'alpha'
    xdotool key --delay 50 Tab Tab
    xdotool type --delay 40 'omega'
    click_find_window 388 89 # 全部替换
    shoot replaced-all

    # Another text to find, in place of the first: click into 查找框, select all, type.
    click_find_window 210 23
    xdotool key --delay 50 ctrl+a
    xdotool type --delay 40 'beta'
    click_find_window 388 23 # 查找
    shoot found
    click_find_window 388 57 # 替换, after which nothing more is found
    window_titled '提示：'
    shoot not-found
    xdotool key --delay 50 Return
    # The message closed, the find window has the focus again.
    window=$find_window
    wait_for 10 is_active || fail "the find window did not get the focus back after the message"
    title="Quorvel - $document"
    window=$main_window

    # Back to the main window: a click on the tree's empty space keeps the selected label, Down
    # moves on to the next one, which saves the one left.
    wmctrl -i -a "$main_window"
    wait_for 10 is_active || fail "the main window did not become active again"
    xdotool mousemove --window "$main_window" 592 300 click 1
    xdotool key --delay 50 Down
    wait_for 15 first_label_saved ||
        fail "moving to the next label saved no replacement; the document: $(shown "$document")"
    shoot saved

    close_program "$work"
}

if [ "${1:-}" = "--drive" ]; then
    drive "$2"
    exit 0
fi

prepare_run "${1:?usage: find_e2e.sh QUORVEL_BINARY}"
write_two_label_notebook

run_in_display "$0"

expected="$work/expected.txt"
printf '%s\r\n' "[#$label_one]" "$expected_one" "[#$label_two]" >"$expected"
printf '%s' "$text_two" >>"$expected"
cmp -s "$document" "$expected" ||
    fail "the document is not as expected: $(xxd "$document")"
echo "find_e2e passed"
