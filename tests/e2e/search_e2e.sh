#!/usr/bin/env bash
# End to end on 全部查找: under a virtual X display with a window manager, Quorvel starts on the
# first of two registered documents with an edit typed into its current label. Ctrl+Shift+F opens
# the search window; a text that only the second document holds is searched, and Enter on the
# result follows it: the label left is saved first, the label found is loaded with the match
# selected. The search window is closed, the user types over the selected match and moves on to
# the next label. Both documents on disk must then hold exactly what was typed.
#
# Usage: search_e2e.sh QUORVEL_BINARY
# Exit status: 0 passed; 1 failed (the reason on stderr); 77 skipped (xvfb-run is not installed).
# QUORVEL_E2E_SHOTS=dir keeps screenshots of the search at work there.
set -uo pipefail

label_one='first'
label_two='second'
text_one='alpha text'
text_two='gamma'

e2e_name=search_e2e
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

work=''
document=''
other=''
title=''
main_window=''
search_window=''

shoot() {
    [ -n "${QUORVEL_E2E_SHOTS:-}" ] || return 0
    mkdir -p "$QUORVEL_E2E_SHOTS"
    import -window root "$QUORVEL_E2E_SHOTS/$1.png"
}

window_titled() {
    title=$1
    wait_for 10 find_window || fail "no window titled '$1' appeared; wmctrl sees: $(wmctrl -l)"
}

first_label_saved() { [ "$(section_lines "$document" "[#$label_one]")" = "${text_one}X" ]; }
found_label_saved() {
    [ "$(section_lines "$other" '[#p]')" = "$(printf '%s\n' one 'find the thread here')" ]
}

drive() {
    work=$1
    document="$work/notes.txt"
    other="$work/other.txt"
    title="Quorvel - $document"
    start_program "$work"
    main_window=$window

    # An edit of the label on screen, not saved yet: a click below the text puts the caret at
    # its end.
    xdotool mousemove --window "$main_window" 250 450 click 1
    xdotool type --delay 40 'X'

    xdotool key --delay 50 ctrl+shift+f
    window_titled '全部查找'
    search_window=$window
    wait_for 10 is_active || fail "the search window did not become active"
    xdotool type --delay 40 'needle'
    xdotool key --delay 50 Return
    sleep 1
    shoot results
    # The field, the case switch and 查找 come before the results; the first row is current.
    xdotool key --delay 80 Tab Tab Tab Return
    wait_for 15 first_label_saved ||
        fail "following the row did not save the label left; the document: $(shown "$document")"
    shoot followed

    # The search window closes; the main window has the focus back in its edit box, where the
    # match is selected: typing replaces it.
    xdotool key --delay 50 Escape
    title="Quorvel - $other"
    window=$main_window
    wait_for 10 is_active || fail "the main window did not become active again"
    wait_for 10 caption_is "$title" || fail "the caption does not name the document found"
    xdotool type --delay 40 'thread'
    move_in_tree Down
    wait_for 15 found_label_saved ||
        fail "moving on did not save the label found as typed; the document: $(shown "$other")"
    shoot saved

    close_program "$work"
}

if [ "${1:-}" = "--drive" ]; then
    drive "$2"
    exit 0
fi

prepare_run "${1:?usage: search_e2e.sh QUORVEL_BINARY}"
document="$work/notes.txt"
other="$work/other.txt"
printf '%s\r\n' "[#$label_one]" "$text_one" "[#$label_two]" >"$document"
printf '%s' "$text_two" >>"$document"
printf '%s\r\n' '[#p]' 'one' 'find the needle here' '[#q]' >"$other"
printf '%s' 'other' >>"$other"
printf '%s\r\n' '[配置]' "当前文件=$document" "当前标签=$label_one" '自动保存=真' \
    '[文件]' "1=$document" "2=$other" >"$work/kelmora.ini"

run_in_display "$0"

expected="$work/expected.txt"
printf '%s\r\n' "[#$label_one]" "${text_one}X" "[#$label_two]" >"$expected"
printf '%s' "$text_two" >>"$expected"
cmp -s "$document" "$expected" || fail "the first document is not as expected: $(xxd "$document")"
printf '%s\r\n' '[#p]' 'one' 'find the thread here' '[#q]' >"$expected"
printf '%s' 'other' >>"$expected"
cmp -s "$other" "$expected" || fail "the document found is not as expected: $(xxd "$other")"
echo "search_e2e passed"
