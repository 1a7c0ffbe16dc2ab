#!/usr/bin/env bash
# The studio's first start as a new user has it, under a window manager: the
# first-start Hint and the template chooser, which come before the frame, open
# in the middle of the screen; once a document is made, the frame shows and
# Getting Started opens over its middle; the document is saved through the
# file chooser; the studio then closes as the user closes it, and nothing of
# the toolkit's complaints reaches standard error.
# Each window is looked for and answered through the X server (xdotool), as a
# user clicks and presses keys.
#   halvestra_first_start.sh HALVESTRA      (on an X display with a window manager)
set -uo pipefail
program=$1
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home"
export HOME=$work/home PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config \
  XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common NO_AT_BRIDGE=1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

. "$(dirname "$0")/../../../support/window_checks.sh"

"$program" >"$work/out.txt" 2>&1 &
pid=$!

# The Hint, alone on the screen: in its middle. OK (Return) goes on.
if hint=$(window '^Hint$' 90); then
  centred "the first-start Hint" "$hint" $((screen_w / 2)) $((screen_h / 2))
  press "$hint" Return
else
  fail "no first-start Hint"
fi
# The template chooser, alone on the screen too: OK makes the blank document.
if chooser=$(window '^New .* Document$' 60); then
  centred "the template chooser" "$chooser" $((screen_w / 2)) $((screen_h / 2))
  press "$chooser" Return
else
  fail "no template chooser"
fi
# The frame, maximised, and Getting Started over its middle.
if tasks=$(window '^Getting Started$' 60) && frame=$(window ' Studio ' 5); then
  read -r fx fy fw fh < <(geometry "$frame")
  centred "Getting Started" "$tasks" $((fx + fw / 2)) $((fy + fh / 2))
  press "$tasks" Escape
else
  fail "no Getting Started over a frame"
fi
# The new document saved as the user saves it: Ctrl+S opens the file chooser,
# whose name field takes the whole path. The chooser keeps settings of its
# own, which must not cost a warning where no message bus is reachable.
if [ -n "${frame:-}" ]; then
  press "$frame" ctrl+s
  if chooser=$(window '^Save As$' 30); then
    press "$chooser" ctrl+a
    xdotool type --delay 5 "$work/first.pmdli"
    xdotool key Return
    for _ in $(seq 100); do [ -s "$work/first.pmdli" ] && break; sleep 0.2; done
    [ -s "$work/first.pmdli" ] || fail "Save As wrote no document"
  else
    fail "Ctrl+S opened no Save As chooser"
  fi
fi
# Closed as the user closes it: the frame's close box (the window manager's
# Alt+F4); the new document is not saved.
if [ -n "${frame:-}" ]; then
  for _ in 1 2 3; do
    kill -0 "$pid" 2>/dev/null || break
    press "$frame" alt+F4
    if question=$(window '^Prismadel' 5) && [ "$question" != "$frame" ]; then
      press "$question" n
    fi
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  done
fi
ended_quietly "the studio" "the studio did not close"
[ "$failed" -eq 0 ] && echo "ok: the first start at ${screen_w}x${screen_h}"
exit "$failed"
