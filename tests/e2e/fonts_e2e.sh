#!/usr/bin/env bash
# End to end on the real program: under a virtual X display with a window manager, Quorvel starts
# on a one-label notebook. From the edit box, Ctrl+T opens the font dialog: bold is switched on,
# the size set to 16 and 红色 chosen as the text colour, and OK pressed; the edit box's record
# under [格式] must then say so. 格式 → 标签背景色 opens the colour dialog at the mouse pointer,
# where #00ffff is typed in as the colour; the tree's record under [格式1] must carry it. The
# program is closed and started again: the records stay as they were, and the tree is drawn in the
# chosen background and the edit box's text in red.
#
# Usage: fonts_e2e.sh QUORVEL_BINARY [SCREENSHOT_DIR]
# SCREENSHOT_DIR, when given, receives font-dialog.png, colour-dialog.png and restarted.png.
# Exit status: 0 passed; 1 failed (the reason on stderr); 77 skipped (xvfb-run is not installed).
set -uo pipefail

label_one='first'
text_one='红字 red text 粗体 bold text'

e2e_name=fonts_e2e
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

work=''
document=''
title=''
shots=''

screenshot() { [ -z "$shots" ] || import -window root "$shots/$1"; }

dialog=''
# The top-level window titled exactly $1.
find_dialog() {
    dialog=$(wmctrl -l | awk -v name="$1" '{ line = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ /, "", line);
        if (line == name) print $1 }' | head -n 1)
    [ -n "$dialog" ]
}
dialog_gone() { ! find_dialog "$1"; }

record() { section_lines "$work/kelmora.ini" "[$1]" | sed -n 's/^字体=//p'; }

# The edit box's record: bold, 16 points, red text (255); face and background as they were.
edit_record_chosen() { record '格式' | grep -Eq '^真\|假\|假\|假\|[^|]+\|16\|255\|[0-9]+$'; }
# The tree's record: cyan background (0xFFFF00 as red in the low byte).
tree_record_chosen() { record '格式1' | grep -Eq '^假\|假\|假\|假\|[^|]+\|[0-9]+\|[0-9]+\|16776960$'; }

choose_font() {
    xdotool mousemove --window "$window" 250 300 click 1
    xdotool key --delay 80 ctrl+t
    wait_for 10 find_dialog '字体' || fail "no font dialog appeared; wmctrl sees: $(wmctrl -l)"
    sleep 0.5
    xdotool key --delay 80 alt+b          # 粗体
    xdotool key --delay 80 alt+s ctrl+a   # 大小
    xdotool type --delay 60 16
    xdotool key --delay 80 alt+c Home     # 颜色: 黑色 is first, 红色 the tenth
    for _ in 1 2 3 4 5 6 7 8 9; do
        xdotool key --delay 60 Down
    done
    sleep 0.5
    screenshot font-dialog.png
    xdotool key --delay 80 Return
    wait_for 10 dialog_gone '字体' || fail "the font dialog did not close"
    wait_for 10 edit_record_chosen || fail "the edit box's record is not the choice: $(record '格式')"
}

choose_tree_background() {
    local pointer_x=300 pointer_y=200 client_x client_y left top
    xdotool mousemove "$pointer_x" "$pointer_y"
    xdotool key --delay 80 alt+g Down Down Down Return # 格式: 字体, 背景色, 标签字体, 标签背景色
    wait_for 10 find_dialog '颜色' || fail "no colour dialog appeared; wmctrl sees: $(wmctrl -l)"
    sleep 0.5
    screenshot colour-dialog.png
    # The frame's top-left corner lies at the pointer: the client's position less the frame.
    client_x=$(xwininfo -id "$dialog" | sed -n 's/ *Absolute upper-left X: *//p')
    client_y=$(xwininfo -id "$dialog" | sed -n 's/ *Absolute upper-left Y: *//p')
    read -r left _ top _ < <(xprop -id "$dialog" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    [ "$((client_x - left)),$((client_y - top))" = "$pointer_x,$pointer_y" ] ||
        fail "the colour dialog's frame is at $((client_x - left)),$((client_y - top))"
    xdotool key --delay 80 alt+h ctrl+a
    xdotool type --delay 60 '#00ffff'
    xdotool key --delay 80 Tab
    sleep 0.3
    xdotool key --delay 80 Return
    wait_for 10 dialog_gone '颜色' || fail "the colour dialog did not close"
    wait_for 10 tree_record_chosen || fail "the tree's record is not the choice: $(record '格式1')"
}

pixel() { # $1 image, $2 x, $3 y: "r,g,b"
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

drive() {
    work=$1
    shots=${2:-}
    document="$work/notes.txt"
    title="Quorvel - $document"
    start_program "$work"
    choose_font
    choose_tree_background
    close_program "$work"
    cp "$work/kelmora.ini" "$work/before-restart.ini"

    start_program "$work"
    sleep 1
    import -window "$window" "$work/restarted.png"
    [ -z "$shots" ] || cp "$work/restarted.png" "$shots/restarted.png"
    # The tree's empty space (client x 512 to 672) in the chosen background.
    [ "$(pixel "$work/restarted.png" 592 450)" = "0,255,255" ] ||
        fail "the tree is not drawn in the chosen background: $(pixel "$work/restarted.png" 592 450)"
    # The edit box's text in red.
    local pixels
    pixels=$(convert "$work/restarted.png" -crop 480x200+10+60 -depth 8 txt:-)
    grep -Eq '\(2[0-9][0-9],[0-9]{1,2},[0-9]{1,2}\)' <<<"$pixels" ||
        fail "no red text in the edit box after the restart"
    close_program "$work"
    cmp -s "$work/kelmora.ini" "$work/before-restart.ini" ||
        fail "the records changed over the restart: $(shown "$work/kelmora.ini")"
}

if [ "${1:-}" = "--drive" ]; then
    drive "$2" "${3:-}"
    exit 0
fi

prepare_run "${1:?usage: fonts_e2e.sh QUORVEL_BINARY [SCREENSHOT_DIR]}"
screenshot_dir=${2:-}
for tool in xwininfo import convert; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/setup installs it)"
done
document="$work/notes.txt"
printf '%s\r\n%s' "[#$label_one]" "$text_one" >"$document"
write_settings_for "$document"

run_in_display "$0" "$screenshot_dir"

if ! tree_record_chosen || ! edit_record_chosen; then
    fail "the records are gone: $(shown "$work/kelmora.ini")"
fi
echo "fonts_e2e passed"
