#!/usr/bin/env bash
# The install of the built tree, as `cmake --install` lays it into a fresh prefix: every file in
# its place, the desktop entry and the AppStream data valid and naming each other, the icon and
# the manual pages as they should be, the shell completion offering what --help lists; then the
# installed programs run: quorvel-notes --help, and quorvel offscreen with its bin/ read-only,
# which must keep its settings in $XDG_CONFIG_HOME/quorvel/ and write nothing beside itself.
#
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
# Exit status: 0 passed; 1 failed (the reason on stderr). desktop-file-validate and appstreamcli
# are run where they are installed (scripts/setup installs them), and skipped with a note where
# not.
set -uo pipefail

build=${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR}
source=${2:?usage: install_test.sh BUILD_DIR SOURCE_DIR}

fail() {
    echo "install_test FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d) || fail "no temporary directory"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"

share=$prefix/share
desktop_entry=$share/applications/quorvel.desktop
metainfo=$share/metainfo/invalid.quorvel.quorvel.metainfo.xml
completion=$share/bash-completion/completions/quorvel-notes
for file in bin/quorvel bin/quorvel-notes; do
    [ -x "$prefix/$file" ] || fail "$file is not installed as a program"
done
for file in "$desktop_entry" "$metainfo" "$completion" \
    "$share/icons/hicolor/scalable/apps/quorvel.svg" \
    "$share/doc/quorvel/copyright"; do
    [ -s "$file" ] || fail "${file#"$prefix"/} is not installed"
done
cmp -s "$share/doc/quorvel/GUIDE.md" "$source/docs/GUIDE.md" ||
    fail "share/doc/quorvel/GUIDE.md is not the user guide"
for file in man/man1/quorvel.1.gz man/man1/quorvel-notes.1.gz doc/quorvel/changelog.gz; do
    gzip -t "$share/$file" 2>/dev/null || fail "share/$file is not a gzip file"
done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*2^24+$2*2^16+$3*2^8+$4 "x" $5*2^24+$6*2^16+$7*2^8+$8 }'; }
for size in 48 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/quorvel.png
    [ "$(head -c 8 "$png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
        fail "${png#"$prefix"/} is not a PNG"
    [ "$(png_size "$png")" = "${size}x${size}" ] ||
        fail "${png#"$prefix"/} is $(png_size "$png") pixels"
done

# The desktop entry names what the install holds, and the AppStream data names the entry.
entry_value() { sed -n "s/^$1=//p" "$desktop_entry"; }
[ "$(entry_value Exec)" = "quorvel %f" ] || fail "the desktop entry starts '$(entry_value Exec)'"
[ "$(entry_value Icon)" = quorvel ] || fail "the desktop entry's icon is '$(entry_value Icon)'"
[ "$(entry_value StartupWMClass)" = quorvel ] ||
    fail "the desktop entry's window class is '$(entry_value StartupWMClass)'"
grep -qF '<launchable type="desktop-id">quorvel.desktop</launchable>' "$metainfo" ||
    fail "the AppStream data does not launch quorvel.desktop"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop_entry" >"$work/validate.log" 2>&1 ||
        fail "desktop-file-validate: $(cat "$work/validate.log")"
else
    echo "install_test: desktop-file-validate is not installed; the desktop entry is not validated"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$metainfo" >"$work/validate.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$work/validate.log")"
else
    echo "install_test: appstreamcli is not installed; the AppStream data is not validated"
fi

# quorvel-notes runs from the install; its manual page describes each command --help lists, and
# the completion offers the same commands and a document's labels.
notes=$prefix/bin/quorvel-notes
"$notes" --help >"$work/help.txt" 2>&1 || fail "quorvel-notes --help failed: $(cat "$work/help.txt")"
commands=$(awk '/^Commands:/ { listed = 1; next } listed && /^  [a-z]/ { print $1 }' "$work/help.txt")
[ -n "$commands" ] || fail "quorvel-notes --help lists no commands: $(cat "$work/help.txt")"
manual=$(gzip -dc "$share/man/man1/quorvel-notes.1.gz")
for command in $commands; do
    grep -qE "^(\.BI? |\\\\fB)$command( |\\\\fR|$)" <<<"$manual" ||
        fail "the manual page quorvel-notes.1 does not describe '$command'"
done

printf '[#milk run]\r\nx\r\n[#todo]\r\ny\r\n' >"$work/notes.txt"
completed=$(cd "$work" && PATH="$prefix/bin:$PATH" bash -c '
    . "$1"
    complete_words() {
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        _quorvel_notes
        printf "%s\n" "${COMPREPLY[@]}"
    }
    complete_words quorvel-notes ""
    echo ---
    complete_words quorvel-notes read notes.txt ""' bash "$completion")
[ "$completed" = "$commands"$'\n'--help$'\n'---$'\n''milk\ run'$'\n'todo ] ||
    fail "the completion offers: $completed"

# The window program from the install, its folder read-only: the settings go to the user's
# configuration folder. It takes a picture of itself after a moment and closes as a user would.
chmod a-w "$prefix/bin"
config=$work/config
XDG_CONFIG_HOME=$config HOME=$work/home QT_QPA_PLATFORM=offscreen QUORVEL_CODEPAGE=utf-8 \
    QUORVEL_SCREENSHOT="$work/window.png" QUORVEL_SCREENSHOT_DELAY=300 \
    timeout 30 "$prefix/bin/quorvel" "$work/notes.txt" >"$work/quorvel.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the installed quorvel exited with status $status: $(cat "$work/quorvel.log")"
[ -s "$work/window.png" ] || fail "the installed quorvel did not show its window"
grep -qF "当前文件=$work/notes.txt" "$config/quorvel/kelmora.ini" 2>/dev/null ||
    fail "no settings in $config/quorvel/kelmora.ini; the config folder: $(find "$config" 2>&1)"
beside=$(ls -A "$prefix/bin")
[ "$beside" = $'quorvel\nquorvel-notes' ] || fail "bin/ holds: $beside"
echo "install_test passed"
