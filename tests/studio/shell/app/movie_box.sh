#!/usr/bin/env bash
# The player's movie run on the display as the studio starts it, its last box
# ("Movie file creation has completed.") measured against the studio's frame
# under the window manager: the box's middle by the frame's middle, frames
# included, as every dialog's, from the moment it is first mapped. The box is
# then closed with Return.
#   movie_box.sh FRAME TITLE RUNNER FOLDER PLAYER ARGUMENT...
# FRAME: the frame's X window; TITLE: the box's title; RUNNER, FOLDER: the
# movie is run by tests/support/run_or_give_up.sh, watched by its folder's
# growth. The status is the runner's 77 when it gave up, else 1 on a failure.
set -uo pipefail
frame=$1 title=$2 runner=$3 folder=$4
shift 4
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  failed=1
  record_failure "FAIL: $*"
}
. "$(dirname "$0")/../../../support/window_checks.sh"
. "$(dirname "$0")/../../../support/failure_record.sh"

bash "$runner" --progress "$folder" 180 "$@" &
run=$!
# The box, once it is shown: the program's dialog of that title. (xdotool's
# search misses titles the toolkit gives as UTF-8 text.)
dialog_titled() {
  local id
  for id in $(xwininfo -root -tree | grep -F "\"$title\":" | awk '{print $1}'); do
    [ "$id" != "$(printf 0x%x "$frame")" ] || continue
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG || continue
    xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
    echo $((id))
    return 0
  done
  return 1
}
box=""
while [ -z "$box" ] && kill -0 "$run" 2>/dev/null; do
  box=$(dialog_titled) || sleep 0.2
done
if [ -n "$box" ]; then
  # Where it settles, and that it was first mapped there: the user never
  # sees it jump.
  read -r fx fy fw fh < <(geometry "$frame")
  centred "the movie's last box" "$box" $((fx + fw / 2)) $((fy + fh / 2))
  press "$box" Return
fi
wait "$run"
code=$?
[ "$code" -eq 77 ] && exit 77
[ "$code" -eq 0 ] || fail "the player's run ended with status $code"
[ -n "$box" ] || fail "no box titled '$title' came"
exit "$failed"
