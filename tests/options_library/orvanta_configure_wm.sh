#!/usr/bin/env bash
# The player's settings as `orvanta /c` opens them for a new user, under a
# window manager: the settings open alone in the middle of the screen; Quality,
# Eco Mode and About, opened from them by their keys, each over the settings'
# middle; Escape closes each, the player then ends by itself, and nothing of
# the toolkit's complaints reaches standard error.
#   orvanta_configure_wm.sh ORVANTA LIBMENDRIX      (on an X display with a window manager)
set -uo pipefail
orvanta=$1 library=$2
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/player_home.sh"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
  record_failure "FAIL: $*"
}

. "$(dirname "$0")/../support/window_checks.sh"
. "$(dirname "$0")/../support/failure_record.sh"

"$work/bin/orvanta" /c >"$work/out.txt" 2>&1 &
pid=$!

if settings=$(window '^3D Player Settings$' 90); then
  centred "the settings" "$settings" $((screen_w / 2)) $((screen_h / 2))
  read -r sx sy sw sh < <(geometry "$settings")
  # Each of the settings' own dialogs by its key, over the settings' middle.
  for opened in "alt+q Quality Settings" "alt+e Eco Mode Settings" "alt+a About"; do
    key=${opened%% *} title=${opened#* }
    press "$settings" "$key"
    if dialog=$(window "^$title\$" 30); then
      centred "$title" "$dialog" $((sx + sw / 2)) $((sy + sh / 2))
      press "$dialog" Escape
      for _ in $(seq 50); do
        xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" >/dev/null 2>&1 || break
        sleep 0.2
      done
    else
      fail "no $title from the settings ($key)"
    fi
  done
  press "$settings" Escape
else
  fail "no settings from orvanta /c"
fi
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
ended_quietly "the player" "the player did not end once its settings were closed"
[ "$failed" -eq 0 ] && echo "ok: orvanta /c at ${screen_w}x${screen_h}"
exit "$failed"
