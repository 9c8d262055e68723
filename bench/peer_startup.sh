#!/usr/bin/env bash
# Start-up to a shown window on equal notes: the quorvel window over a 64 MiB document of 20,000
# labels with the recorded label in the middle, beside CherryTree showing the same notes as its
# own notebook. Each program runs under a virtual X display with a window manager; the clock runs
# from the launch until xdotool search --onlyvisible finds a window with the expected title,
# asked every 5 ms. Medians of three,
# in one run, the page cache warm. Prints one Markdown row, or says why it cannot.
# Usage: bench/peer_startup.sh QUORVEL_BINARY [RUNS]
set -euo pipefail

binary=$(realpath "$1")
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)

row_name="start-up to a shown window, 64 MiB document of 20,000 labels, against CherryTree (X11, launch to visible)"
if ! command -v cherrytree >/dev/null 2>&1; then
    echo "| $row_name | — | CherryTree is not installed (apt-get install -y cherrytree) | — | ≥ 80 × faster | — |"
    exit 0
fi
for tool in xvfb-run openbox xdotool python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "| $row_name | — | $tool is not installed (scripts/setup installs it) | — | ≥ 80 × faster | — |"
        exit 0
    fi
done

# Inside the display: runs both programs in turn and prints the two medians in seconds.
if [ "${QUORVEL_PEER_INSIDE:-}" != 1 ]; then
    QUORVEL_PEER_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi

work=$(mktemp -d)
wm=''
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

python3 "$here/equal_notebooks.py" "$work/notes"
document="$work/notes/big.txt"
cp "$binary" "$work/quorvel"
printf '%s\r\n' '[配置]' "当前文件=$document" '当前标签=label10000' '自动保存=真' '[文件]' \
    "1=$document" >"$work/kelmora.ini"
# The page cache warm for both notebooks, as it is for every run after the first.
cat "$document" "$work/notes/big.ctd" >/dev/null

now() { date +%s.%N; }

# Seconds from launching "$@" (a function that execs the program) until a visible window whose
# name matches $1 appears; the program is then ended, and its window waited away.
time_window() {
    local title=$1 start end pid
    shift
    start=$(now)
    "$@" >>"$work/program.log" 2>&1 &
    pid=$!
    # xdotool's own --sync looks only every half second, coarser than the quorvel side's whole
    # start-up; this asks the same question every 5 ms.
    local deadline=$((SECONDS + 120))
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.005
    done
    end=$(now)
    # A program stopped in the middle of loading may spend minutes in its own shutdown (CherryTree
    # once spun for seven): it has five seconds, then it is killed outright.
    kill "$pid" 2>/dev/null || true
    (
        sleep 5
        kill -KILL "$pid" 2>/dev/null
    ) &
    local watchdog=$!
    wait "$pid" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
    # The next run must not find this one's window.
    deadline=$((SECONDS + 30))
    while xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.05
    done
    echo "$end - $start" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

quorvel_run() {
    # The kill above skips the close-time save; the settings file stays as written.
    QT_QPA_PLATFORM=xcb QUORVEL_CODEPAGE=utf-8 XDG_CONFIG_HOME="$work/config" \
        XDG_DATA_HOME="$work/data" exec "$work/quorvel"
}
cherrytree_run() {
    rm -rf "$work/home/.config/cherrytree" "$work/home/.local/share/cherrytree"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        exec cherrytree "$work/notes/big.ctd"
}
mkdir -p "$work/home"

quorvel_times=()
peer_times=()
for ((i = 0; i < runs; ++i)); do
    quorvel_times+=("$(time_window '^Quorvel - ' quorvel_run)")
    peer_times+=("$(time_window '^big\.ctd - ' cherrytree_run)")
done
quorvel=$(printf '%s\n' "${quorvel_times[@]}" | median)
peer=$(printf '%s\n' "${peer_times[@]}" | median)
ratio=$(echo "$peer / $quorvel" | bc -l)
met=$(echo "$ratio >= 80" | bc -l)
printf '| %s | %.0f ms (runs: %s) | %.2f s CherryTree (runs: %s) | %.1f × faster | ≥ 80 × faster | %s |\n' \
    "$row_name" "$(echo "$quorvel * 1000" | bc -l)" \
    "$(printf '%.2f ' "${quorvel_times[@]}" | sed 's/ $//')" "$peer" \
    "$(printf '%.1f ' "${peer_times[@]}" | sed 's/ $//')" "$ratio" \
    "$([ "$met" = 1 ] && echo yes || echo '**no**')"
