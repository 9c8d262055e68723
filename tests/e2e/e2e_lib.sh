# Shared by the real-window passes: waiting, reading sections back, finding and driving the
# window under a virtual X display with a window manager. Each pass sets e2e_name before it
# sources this file, and title to the caption of the window it waits for.

fail() {
    echo "$e2e_name FAILED: $*" >&2
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local tenths=$(($1 * 10)) i
    shift
    for ((i = 0; i < tenths; ++i)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# The lines of one section of a CR LF file, CRs dropped: "[#name]" in a document, "[name]" in
# the settings file.
section_lines() {
    LC_ALL=C awk -v header="$2" '
        { sub(/\r$/, "") }
        /^\[/ { inside = ($0 == header); next }
        inside { print }' "$1"
}

# A file for a failure message, its CRs shown.
shown() { LC_ALL=C sed 's/\r$/\\r/' "$1"; }

window=''
program=''
wm=''

# The window whose caption is exactly $title.
find_window() {
    window=$(wmctrl -l | awk -v title="$title" \
        '{ line = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ /, "", line); if (line == title) print $1 }' |
        head -n 1)
    [ -n "$window" ]
}

is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$((window))" ]; }

# The caption of the window found last.
caption_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }

# Gone, or a zombie waiting for this shell.
program_exited() {
    local state
    state=$(cut -d' ' -f3 "/proc/$program/stat" 2>/dev/null) || return 0
    [ "$state" = Z ]
}

stop_started() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
}

wm_exited() { ! kill -0 "$wm" 2>/dev/null; }
wm_running() { wmctrl -m || wm_exited; }

# Starts the window manager and waits until it runs. A window manager that cannot open the
# display yet (a busy machine's server still starting up) is started again.
start_window_manager() {
    local work=$1 try
    for ((try = 0; try < 5; ++try)); do
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
        wm=$!
        if wait_for 15 wm_running && ! wm_exited; then
            return 0
        fi
        sleep 1
    done
    fail "the window manager did not start: $(cat "$work/openbox.log" "$work/xvfb.log" 2>/dev/null)"
}

# Starts the window manager, then the program copied into $1 with the arguments after it (its
# search path $program_path when set); waits for the window titled $title and activates it.
start_program() {
    local work=$1
    shift
    trap stop_started EXIT # nothing started here outlives the display
    start_window_manager "$work"

    PATH="${program_path:-$PATH}" QT_QPA_PLATFORM=xcb QUORVEL_CODEPAGE=utf-8 \
        XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
        "$work/quorvel" "$@" \
        >"$work/quorvel.log" 2>&1 &
    program=$!
    wait_for 20 find_window || fail "no window titled '$title' appeared; wmctrl sees: $(wmctrl -l)"
    wmctrl -i -a "$window"
    wait_for 10 is_active || fail "the window never became active"
}

# Closes the window as a user does and checks that the program ended well.
close_program() {
    local work=$1 status
    wmctrl -i -c "$window" || fail "wmctrl could not close the window"
    wait_for 15 program_exited || fail "the program did not exit after its window was closed"
    wait "$program"
    status=$?
    program=''
    [ "$status" -eq 0 ] || fail "the program exited with status $status: $(cat "$work/quorvel.log")"
}

# The outer part: checks the tools, makes the work directory $work with a copy of the program
# (its settings file is the kelmora.ini beside it), so that the caller can write its files.
prepare_run() {
    local binary=$1
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "$e2e_name SKIPPED: xvfb-run is not installed (scripts/setup installs it)"
        exit 77
    fi
    for tool in openbox wmctrl xdotool xprop; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/setup installs it)"
    done
    [ -x "$binary" ] || fail "no program at '$binary'"
    work=$(mktemp -d) || fail "no temporary directory"
    trap 'rm -rf "$work"' EXIT
    cp "$binary" "$work/quorvel" || fail "could not copy the program"
}

# The notebook most passes start from: $document ($work/notes.txt) with the labels $label_one and
# $label_two holding $text_one and $text_two, CR LF breaks, the first recorded as current and
# auto-save on.
write_two_label_notebook() {
    document="$work/notes.txt"
    printf '%s\r\n' "[#$label_one]" "$text_one" "[#$label_two]" >"$document"
    printf '%s' "$text_two" >>"$document"
    write_settings_for "$document"
}

# A settings file that registers the document and records $label_one as its current label.
write_settings_for() {
    printf '%s\r\n' '[配置]' "当前文件=$1" "当前标签=$label_one" '自动保存=真' \
        '[文件]' "1=$1" >"$work/kelmora.ini"
}

# Moves from one label to the next (Down) or the one before (Up) as a user does: a click on the
# tree's empty space (client x 512 to 672), which keeps the selected label, then the arrow key.
move_in_tree() {
    xdotool mousemove --window "$window" 592 450 click 1
    xdotool key --delay 80 "$1"
}

# Runs "$script --drive $work [SHOTS]" inside a virtual display, within two minutes. A screenshot
# folder, when given, is made and handed on as an absolute path.
run_in_display() {
    local script=$1 shots=${2:-} status
    if [ -n "$shots" ]; then
        mkdir -p "$shots" || fail "cannot make $shots"
        shots=$(cd "$shots" && pwd)
    fi
    timeout 120 xvfb-run -a -e "$work/xvfb.log" -f "$work/Xauthority" \
        -s "-screen 0 1024x768x24 -noreset" bash "$script" --drive "$work" "$shots"
    status=$?
    [ "$status" -ne 124 ] || fail "the run took longer than 120 seconds"
    [ "$status" -eq 0 ] || exit 1
}
