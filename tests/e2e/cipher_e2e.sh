#!/usr/bin/env bash
# End to end on the real program: under a virtual X display with a window manager, Quorvel starts
# on a document of two labels with the first one shown. From the edit box, 功能 → 加密文本 is
# chosen with the keyboard, the password typed into the prompt and Enter pressed; moving to the
# second label saves the first, whose section on disk must then be the uppercase hexadecimal
# cipher text. Back on the first label, 功能 → 解密文本 with the same password and another move
# save it again, and the document must hold its original bytes.
#
# Usage: cipher_e2e.sh QUORVEL_BINARY [SCREENSHOT_DIR]
# SCREENSHOT_DIR, when given, receives prompt.png (the password prompt, a character typed) and
# encrypted.png (the cipher text in the edit box).
# Exit status: 0 passed; 1 failed (the reason on stderr); 77 skipped (xvfb-run is not installed).
set -uo pipefail

label_one='first'
label_two='second'
password='a' # the key digits 1100001
# "alpha", CR LF, "beta 中" under the password: each byte less its key digit.
plain_one=$'alpha\r\nbeta \xe4\xb8\xad'
cipher_one='606B7068610D096164746120E4B7AC'
text_two='beta line'

e2e_name=cipher_e2e
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

work=''
document=''
title=''
shots=''

write_document() { # $1: the first label's text
    printf '%s\r\n%s\r\n%s\r\n%s' "[#$label_one]" "$1" "[#$label_two]" "$text_two"
}

document_is() { cmp -s "$document" <(write_document "$1"); }

prompt_window=''
find_prompt() {
    # The prompt carries the program's name as its title, as every input box does.
    prompt_window=$(wmctrl -l | awk '{ line = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ /, "", line);
        if (line == "Quorvel") print $1 }' | head -n 1)
    [ -n "$prompt_window" ]
}
prompt_gone() { ! find_prompt; }

screenshot() { [ -z "$shots" ] || import -window root "$shots/$1"; }

# From the edit box: 功能(&T) opened with Alt+T, the item $1 places down chosen, the password
# typed into the prompt and Enter pressed.
run_cipher_item() {
    local downs=$1 shot=$2 i
    xdotool mousemove --window "$window" 250 300 click 1
    xdotool key --delay 80 alt+t
    for ((i = 0; i < downs; ++i)); do
        xdotool key --delay 80 Down
    done
    xdotool key --delay 80 Return
    wait_for 10 find_prompt || fail "no password prompt appeared; wmctrl sees: $(wmctrl -l)"
    xdotool type --delay 60 "$password"
    sleep 0.3
    screenshot "$shot"
    xdotool key --delay 80 Return
    wait_for 10 prompt_gone || fail "the password prompt did not close"
}

# Leaves the first label for the second one (a click on the tree's empty space, then Down), and
# comes back with Up.
leave_first_label() { move_in_tree Down; }
back_to_first_label() { move_in_tree Up; }

drive() {
    work=$1
    shots=${2:-}
    document="$work/notes.txt"
    title="Quorvel - $document"
    start_program "$work"

    # 加密文本 is the first item of 功能(&T).
    run_cipher_item 0 prompt.png
    screenshot encrypted.png
    leave_first_label
    wait_for 15 document_is "$cipher_one" ||
        fail "the saved first label is not the cipher text; the document: $(shown "$document")"

    # 解密文本 is the second item.
    back_to_first_label
    run_cipher_item 1 decrypt-prompt.png
    leave_first_label
    wait_for 15 document_is "$plain_one" ||
        fail "decrypting did not bring the text back; the document: $(shown "$document")"

    close_program "$work"
}

if [ "${1:-}" = "--drive" ]; then
    drive "$2" "${3:-}"
    exit 0
fi

prepare_run "${1:?usage: cipher_e2e.sh QUORVEL_BINARY [SCREENSHOT_DIR]}"
screenshot_dir=${2:-}
document="$work/notes.txt"
write_document "$plain_one" >"$document"
write_settings_for "$document"

run_in_display "$0" "$screenshot_dir"

document_is "$plain_one" || fail "the document does not hold its original bytes: $(shown "$document")"
echo "cipher_e2e passed"
