# Windows looked for, measured and answered through the X server, as a user
# sees them and clicks and presses keys (xwininfo, xdotool). Sourced by a test
# script, which sets $pid to the program it watches and defines fail WHAT.
# Sets screen_w and screen_h.

# The screen's size, from the root window.
read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}')

# frame_extents WINDOW: "LEFT RIGHT TOP BOTTOM", the borders and title bar the
# window manager framed the window with (_NET_FRAME_EXTENTS); nothing before
# the manager has framed it.
frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | awk -F' = ' 'NF == 2 {gsub(",", "", $2); print $2}'
}

# geometry WINDOW: "X Y WIDTH HEIGHT" of the whole window on the screen, as the
# user sees it: its client area and the window manager's frame around it.
geometry() {
  local x y w h left right top bottom
  read -r x y w h < <(xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /^  Width:/ {w=$2} /^  Height:/ {h=$2}
         END {if (w != "") print x, y, w, h}')
  [ -n "${h:-}" ] || return 0
  read -r left right top bottom < <(frame_extents "$1")
  left=${left:-0} right=${right:-0} top=${top:-0} bottom=${bottom:-0}
  echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}

# The X server's notices of the screen's top-level windows (the window
# manager's frames), from now on, in $work/root_notices.txt: where each window
# was first mapped, the first a user saw of it. The recorder ends with the server.
stdbuf -oL xev -root -event substructure >"$work/root_notices.txt" 2>/dev/null &
sleep 0.5

# frame_of WINDOW: the id (0x...) of the top-level window holding WINDOW: the
# window manager's frame, or the window itself when it is not framed.
frame_of() {
  local window parent
  window=$(printf '0x%x' "$1")
  while parent=$(xwininfo -id "$window" -tree 2>/dev/null | grep 'Parent window id:'); do
    case $parent in
      *"(the root window)"*) break ;;
    esac
    window=$(echo "$parent" | awk '{print $4}')
  done
  echo "$window"
}

# first_mapped WINDOW: "X Y WIDTH HEIGHT" of the top-level window holding
# WINDOW as it was when first mapped; nothing when that was not seen.
first_mapped() {
  local frame
  frame=$(frame_of "$1")
  awk 'BEGIN {RS = ""} {gsub(/\n/, " "); print}' "$work/root_notices.txt" |
    sed -nE 's/^(Create|Configure)Notify.* window (0x[0-9a-f]+), \((-?[0-9]+),(-?[0-9]+)\), width ([0-9]+), height ([0-9]+).*border_width ([0-9]+).*/G \2 \3 \4 \5 \6 \7/p
             s/^MapNotify.* window (0x[0-9a-f]+), override.*/M \1/p' |
    awk -v frame="$frame" '$1 == "G" {place[$2] = $3 " " $4 " " ($5 + 2 * $7) " " ($6 + 2 * $7)}
      $1 == "M" && $2 == frame && (frame in place) {print place[frame]; exit}'
}

# window NAME SECONDS: the id of the program's shown window whose title matches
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

# The most a window's middle may lie from where it belongs, in pixels: what
# rounding and odd sizes leave, less than any border or title bar.
centred_within=3
# Whether centred also holds a window to where it was first mapped; a caller
# watching a window it knows to be moved once framed sets 0 before it looks.
first_seen_checked=1

# centred WHAT WINDOW CX CY: whether the middle of the whole window (its
# frame included) settles within $centred_within px of (CX, CY), which is
# where the caller measured the owner's whole window or the screen to have its
# middle, and was there (as near) when the window was first mapped (unless
# $first_seen_checked is 0). The window is looked at once the window manager
# has framed it, until it lies there (the manager places it after it is
# mapped, and the program centres it again once framed) or 60 s have passed, a
# net for a program that never moves it: on a busy machine the manager, the server and the program
# each wait their turn, and 10 s once ran out with Getting Started still one
# title bar low. A FAIL line gives where it lay.
centred() {
  local what=$1 id=$2 cx=$3 cy=$4 until=$((SECONDS + 60)) x y w h mx my
  while :; do
    read -r x y w h < <(geometry "$id")
    if [ -n "${w:-}" ] && [ -n "$(frame_extents "$id")" ]; then
      mx=$((x + w / 2)) my=$((y + h / 2))
      if [ $((mx > cx ? mx - cx : cx - mx)) -le $centred_within ] &&
        [ $((my > cy ? my - cy : cy - my)) -le $centred_within ]; then
        echo "ok: $what ${w}x${h} at +$x+$y, its middle ($mx, $my) by ($cx, $cy)"
        [ "$first_seen_checked" -eq 1 ] || return 0
        local fx fy fw fh
        read -r fx fy fw fh < <(first_mapped "$id")
        if [ -z "${fh:-}" ]; then
          fail "$what: its first mapping was not seen"
          return 1
        fi
        fx=$((fx + fw / 2)) fy=$((fy + fh / 2))
        if [ $((fx > mx ? fx - mx : mx - fx)) -gt $centred_within ] || [ $((fy > my ? fy - my : my - fy)) -gt $centred_within ]; then
          fail "$what first seen with its middle at ($fx, $fy), then at ($mx, $my)"
          return 1
        fi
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

# ended_quietly WHO STILL_RUNNING: the program (WHO: "the player") ended, with
# status 0 and no complaint of the toolkit's or report of a sanitizer's in what
# it wrote to $work/out.txt; one still running is killed and fails with the
# words STILL_RUNNING. Clears $pid.
ended_quietly() {
  local code
  if kill -0 "$pid" 2>/dev/null; then
    fail "$2"
    kill "$pid"
  fi
  wait "$pid"
  code=$?
  pid=""
  [ "$code" -eq 0 ] || fail "$1 ended with status $code"
  # GTK's and GLib's domains by name, and any library's warnings in GLib's
  # form, with a domain ("dconf-WARNING **: ...") or without one, as a
  # toolkit's module writes them ("** (program:1234): WARNING **: ...").
  if grep -E "Gtk-|Gdk-|GLib|WARNING \*\*|CRITICAL \*\*" "$work/out.txt"; then
    fail "the toolkit complained on standard error (the lines above)"
  fi
  if grep -q "Sanitizer" "$work/out.txt"; then
    cat "$work/out.txt"
    fail "a sanitizer's report"
  fi
}
