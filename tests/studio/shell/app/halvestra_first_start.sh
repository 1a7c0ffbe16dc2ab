#!/usr/bin/env bash
# The studio's first start as a new user has it, under a window manager: the
# first-start Hint and the template chooser, which come before the frame, open
# in the middle of the screen; once a document is made, the frame shows and
# Getting Started opens over its middle; the studio then closes as the user
# closes it, and nothing of the toolkit's complaints reaches standard error.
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

# The screen's size, from the root window.
read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}')

# geometry WINDOW: "X Y WIDTH HEIGHT" of its client area on the screen.
geometry() {
  xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /^  Width:/ {w=$2} /^  Height:/ {h=$2}
         END {if (w != "") print x, y, w, h}'
}

# window NAME SECONDS: the id of the studio's shown window whose title matches
# NAME (an extended regular expression), waiting for it; nothing when none came.
window() {
  local name=$1 until=$((SECONDS + $2)) id
  while [ "$SECONDS" -lt "$until" ]; do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$name" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# centred WHAT WINDOW CX CY: whether the window's middle settles within 40 px
# of (CX, CY); the window is looked at until it has (the window manager places
# it after it is mapped) or 10 s have passed, and a FAIL line gives where it lay.
centred() {
  local what=$1 id=$2 cx=$3 cy=$4 until=$((SECONDS + 10)) x y w h mx my
  while :; do
    read -r x y w h < <(geometry "$id")
    if [ -n "${w:-}" ]; then
      mx=$((x + w / 2)) my=$((y + h / 2))
      if [ $((mx > cx ? mx - cx : cx - mx)) -le 40 ] && [ $((my > cy ? my - cy : cy - my)) -le 40 ]; then
        echo "ok: $what ${w}x${h} at +$x+$y, its middle ($mx, $my) by ($cx, $cy)"
        return 0
      fi
    fi
    [ "$SECONDS" -lt "$until" ] || break
    sleep 0.2
  done
  fail "$what ${w:-?}x${h:-?} at +${x:-?}+${y:-?}: its middle (${mx:-?}, ${my:-?}) is not by ($cx, $cy)"
  return 1
}

# press WINDOW KEY...: the keys pressed in the window once it has the keyboard.
press() {
  local id=$1
  shift
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers "$@"
}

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
if kill -0 "$pid" 2>/dev/null; then
  fail "the studio did not close"
  kill "$pid"
fi
wait "$pid"
code=$?
pid=""
[ "$code" -eq 0 ] || fail "the studio ended with status $code"
if grep -E "Gtk-|Gdk-|GLib" "$work/out.txt"; then
  fail "the toolkit complained on standard error (the lines above)"
fi
if grep -q "Sanitizer" "$work/out.txt"; then
  cat "$work/out.txt"
  fail "a sanitizer's report"
fi
[ "$failed" -eq 0 ] && echo "ok: the first start at ${screen_w}x${screen_h}"
exit "$failed"
