#!/usr/bin/env bash
# What a run of orvanta leaves on the X display of the test
# (tests/support/xvfb_run.sh) and in the scheduler: every thread of the player,
# the GL driver's drawing threads included, at idle priority; and in full
# screen a window made at the display's size from the start (never shown at
# another size and grown afterwards).
#   orvanta_idle_window.sh ORVANTA DEMO_DOCUMENT MODE
# MODE: play (a file, full screen), saver (/s, full screen), host (inside a
# screen-saver host's window)
set -uo pipefail
orvanta=$1 demo=$2 mode=$3
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_PLAYER_TRACE=1 \
  PRISMADEL_NO_MESSAGE_BOXES=1
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel"
unset XSCREENSAVER_WINDOW
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"
log=$work/stderr.txt events=$work/events.txt

fail() { echo "FAIL ($mode): $*"; echo "--- orvanta's output:"; cat "$log"; exit 1; }

. "$(dirname "$0")/../../support/processor_wait.sh"
# Waits up to $2 seconds for the pattern $1 in orvanta's output.
wait_for() { wait_for_player "$@"; }

# Every window made on the root from here on, with its size when it was made;
# a property set on the root shows when the listener is in place.
# A machine busy with other tests can take many seconds to start it.
stdbuf -oL xev -root -event substructure -event property >"$events" 2>"$work/xev.err" &
listening() {
  xprop -root -f ORVANTA_TEST_PROBE 8s -set ORVANTA_TEST_PROBE ready
  grep -q PropertyNotify "$events"
}
wait_until 60 listening || {
  echo "FAIL ($mode): the event listener did not start"; cat "$work/xev.err"; exit 1
}
screen=$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')

case $mode in
  play) "$orvanta" "$demo" 2>"$log" & ;;
  saver) "$orvanta" /s 2>"$log" & ;;
  host)
    xmessage -geometry 400x300+50+50 -name orvanta-host "host window" &
    host_window() { parent=$(xdotool search --classname orvanta-host 2>/dev/null | head -n 1); [ -n "$parent" ]; }
    wait_until 5 host_window || { echo "FAIL ($mode): no host window"; exit 1; }
    XSCREENSAVER_WINDOW=$parent "$orvanta" --root 2>"$log" & ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
pid=$!

# A loaded machine under the sanitizers can take many seconds a frame.
wait_for "first frame drawn" 150 "$processor_budget_start_ms" || fail "no frame was drawn"
wait_for ": 3 frames drawn" 90 || fail "no frames after the first"

# Threads the GL driver starts late are lowered within a second or so. The
# input watch of a window of the player's own sleeps until input comes and
# keeps normal priority, to end the run at once however busy the machine is;
# so does the thread that sleeps until a quit signal comes, and in the host's
# window the watch of the display's connection alone (orvanta-display).
threads() { ps -L -o cls=,comm= -p "$pid" | awk '$2 != "orvanta-input" && $2 != "orvanta-display" && $2 != "orvanta-quit" {print $1}'; }
classes=""
all_idle() {
  classes=$(threads | sort | uniq -c | tr -s ' \n' ' ')
  [ -n "$classes" ] || fail "no threads listed"
  ! threads | grep -qv IDL
}
wait_until 20 all_idle || fail "threads above idle priority: $classes"
watch=$(ps -L -o cls=,comm= -p "$pid" | awk '$2 == "orvanta-input" {print $1}')
case $mode in
  host) [ -z "$watch" ] || fail "an input watch inside the host's window, whose input is the host's" ;;
  *) [ "$watch" = TS ] || fail "the input watch is ${watch:-missing}, not at normal priority" ;;
esac
signals=$(ps -L -o cls=,comm= -p "$pid" | awk '$2 == "orvanta-quit" {print $1}')
[ "$signals" = TS ] || fail "the quit signals' thread is ${signals:-missing}, not at normal priority"

if [ "$mode" != host ]; then
  # The player's window (its only visible one) was made at the display's size
  # and kept it.
  id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$id" ] || fail "no visible window of the player"
  window=$(printf '0x%x' "$id")
  size_of() { awk -v kind="$1" -v w="$window," '$0 ~ "^" kind {getline; if ($4 == w) print $7 "x" $9}' "$events" | tr -d ,; }
  made=$(size_of CreateNotify)
  [ "$made" = "$screen" ] || fail "window $window made at ${made:-an unknown size}, not at the display's $screen"
  other=$(size_of ConfigureNotify | grep -v "^$screen\$")
  [ -z "$other" ] || fail "window $window was given another size after it was made: $other"
fi

# The end runs at idle priority too, on a machine the other tests keep busy.
kill -TERM "$pid"
wait_for_player_end 60 || fail "still running 60 s after SIGTERM"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
echo "ok ($mode): threads $classes"
