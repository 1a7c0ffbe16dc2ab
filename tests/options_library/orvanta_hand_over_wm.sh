#!/usr/bin/env bash
# The player's own command lines that hand over to the library, typed as a
# user types them, under a window manager: `orvanta /setup` opens the set-up
# wizard in the middle of the screen and Escape ends it; `orvanta /i PACKAGE`
# opens the import dialog in the middle of the screen, Escape
# imports nothing, and its Slot 1 key puts the package's document into the
# user's first slot, every question asked answered by its default button. Each run
# ends by itself with status 0 and no complaint on standard error.
#   orvanta_hand_over_wm.sh ORVANTA LIBMENDRIX WRITE_DOCUMENT   (on an X display with a window manager)
set -uo pipefail
orvanta=$1 library=$2 write_document=$3
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/player_home.sh"
mkdir -p "$work/in"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
  record_failure "FAIL: $*"
}

. "$(dirname "$0")/../support/window_checks.sh"
. "$(dirname "$0")/../support/failure_record.sh"

slot=$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli
"$write_document" "$work/in/Spring.pmdlip" "$work/in/picture.png" || fail "no package to import"

# until_gone TITLE: waits (10 s at most) for the program's window of that title to go.
until_gone() {
  for _ in $(seq 50); do
    xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
# ends WHAT: waits (20 s at most) for the player to end, then checks it ended quietly.
ends() {
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  ended_quietly "the player" "the player did not end once $1"
}

# The set-up wizard, and Escape.
"$work/bin/orvanta" /setup >"$work/out.txt" 2>&1 &
pid=$!
if wizard=$(window '^Prismadel$' 90); then
  centred "the set-up wizard" "$wizard" $((screen_w / 2)) $((screen_h / 2))
  press "$wizard" Escape
  until_gone Prismadel || fail "the set-up wizard stayed after Escape"
else
  fail "no set-up wizard from orvanta /setup"
fi
ends "its wizard was closed"

# The package's import, cancelled, then into slot 1.
for answer in Escape alt+1; do
  "$work/bin/orvanta" /i "$work/in/Spring.pmdlip" >"$work/out.txt" 2>&1 &
  pid=$!
  title='Import Package to Screen Saver Slot'
  if dialog=$(window "^$title\$" 90); then
    centred "the import dialog" "$dialog" $((screen_w / 2)) $((screen_h / 2))
    press "$dialog" "$answer"
    # Whatever the library asks after a slot is chosen, its default answer.
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      question=$(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -vx "$dialog" | head -1)
      if [ -n "$question" ]; then
        echo "asked: $(xdotool getwindowname "$question")"
        press "$question" Return
      fi
      sleep 0.2
    done
  else
    fail "no import dialog from orvanta /i ($answer)"
  fi
  ends "the import dialog was answered ($answer)"
  if [ "$answer" = Escape ] && [ -e "$slot" ]; then fail "Escape on the import dialog imported the package"; fi
  # The document saved again: a document's own first bytes, nothing else left beside it.
  if [ "$answer" != Escape ] && { [ "$(head -c 4 "$slot" 2>/dev/null)" != "$(head -c 4 "$work/in/Spring.pmdlip")" ] ||
    [ "$(ls -A "$(dirname "$slot")")" != "$(basename "$slot")" ]; }; then
    fail "slot 1 does not hold a document after the Slot 1 key: $(ls -lA "$(dirname "$slot")" 2>&1 | tail -n +2)"
  fi
done
[ "$failed" -eq 0 ] && echo "ok: orvanta /setup and a package's import at ${screen_w}x${screen_h}"
exit "$failed"
