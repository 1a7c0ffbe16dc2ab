#!/usr/bin/env bash
# A playlist item that is a pipe (reading it would wait for ever) is refused
# with the error scene, which shows a code only: the trace names the item and
# why, for the first item (loaded at start-up) as for a later one (loaded when
# the one before it has had its time).
#   orvanta_playlist_item.sh ORVANTA WRITE_PLAYLIST DEMO_DOCUMENT   (on an X display)
set -uo pipefail
orvanta=$1 writer=$2 demo=$3
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private_player_env.sh"
. "$(dirname "$0")/../../support/processor_wait.sh"
log=$work/stderr.txt
wait_for() { wait_for_player "$@"; }
mkfifo "$work/pipe.pmdli"
cp "$demo" "$work/show.pmdli"
expected="playlist item \"$work/pipe.pmdli\" not loaded (0x80070006): it is a pipe, not a file"
status=0
# The order of the items | when the pipe is reached
for row in "$work/pipe.pmdli $work/show.pmdli|at start-up" "$work/show.pmdli@1 $work/pipe.pmdli|after a second"; do
  items=${row%%|*} when=${row#*|}
  # shellcheck disable=SC2086
  "$writer" "$work/list.pmdliq" $items || { echo "FAIL: no playlist written"; exit 1; }
  "$orvanta" "$work/list.pmdliq" 2>"$log" &
  pid=$!
  # The first item's failure is traced before the first frame; a later one's
  # once the frames have reached it.
  if ! wait_for "first frame drawn" 150 "$processor_budget_start_ms" ||
    { [ "$when" = "at start-up" ] && ! grep -qF "$expected" "$log"; } || ! wait_for "$expected" 90; then
    echo "FAIL (pipe $when): the item was not named; orvanta's output:"; cat "$log"; status=1
  fi
  kill -TERM "$pid"
  wait_for_player_end 60 || { echo "FAIL (pipe $when): still running 60 s after it was asked to end"; status=1; }
  wait "$pid" || { echo "FAIL (pipe $when): exit code $?"; cat "$log"; status=1; }
done
[ "$status" -eq 0 ] && echo "ok: the pipe item is named with its reason"
exit $status
