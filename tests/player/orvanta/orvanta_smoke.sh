#!/usr/bin/env bash
# Starts orvanta in one play mode on the X display of the test
# (tests/support/xvfb_run.sh), waits until it has drawn frames (its trace), ends
# it the way a person or the screen-saver host would, and checks that it ended
# cleanly.
#   orvanta_smoke.sh ORVANTA DEMO_DOCUMENT MODE
# MODE: play, previewW, saver, preview-parent, window-id, xscreensaver-env, root;
# play-start plays like play but ends with SIGTERM once the first frame is
# drawn (enough to show that the file itself was played); play-glued does the
# same with the document glued to its switch ("/f/path/demo.pmdli").
set -uo pipefail
orvanta=$1 demo=$2 mode=$3
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_PLAYER_TRACE=1 \
  PRISMADEL_NO_MESSAGE_BOXES=1
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel"
unset XSCREENSAVER_WINDOW
# The screen-saver modes play a random active slot: the demo in slot 1.
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"
log=$work/stderr.txt

fail() { echo "FAIL ($mode): $*"; echo "--- orvanta's output:"; cat "$log"; exit 1; }

. "$(dirname "$0")/../../support/processor_wait.sh"
# Waits up to $2 seconds for the pattern $1 in orvanta's output (with the
# processor budget $3, see processor_wait.sh).
wait_for() { wait_for_player "$@"; }

# A window of another program to play inside (xmessage of x11-utils).
parent="" parent_pid=""
start_parent() {
  xmessage -geometry 400x300+50+50 -name orvanta-host "host window" &
  parent_pid=$!
  host_window() { parent=$(xdotool search --classname orvanta-host 2>/dev/null | head -n 1); [ -n "$parent" ]; }
  wait_until 5 host_window || { echo "FAIL ($mode): no parent window"; exit 1; }
}

case $mode in
  play | play-start) "$orvanta" "$demo" 2>"$log" & ;;
  play-glued) "$orvanta" "/f$demo" 2>"$log" & ;;
  previewW)
    cp "$demo" "$work/cache/Vexmora/Prismadel/Preview.dat"
    "$orvanta" /previewW 2>"$log" & ;;
  saver) "$orvanta" /s 2>"$log" & ;;
  preview-parent) start_parent; "$orvanta" /p "$parent" 2>"$log" & ;;
  window-id) start_parent; "$orvanta" -window-id "$parent" 2>"$log" & ;;
  xscreensaver-env) start_parent; XSCREENSAVER_WINDOW=$parent "$orvanta" --root 2>"$log" & ;;
  root) "$orvanta" -root 2>"$log" & ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
pid=$!

# A loaded machine under the sanitizers can take many seconds a frame.
wait_for "first frame drawn" 150 "$processor_budget_start_ms" || fail "no frame was drawn"
# A played file is loaded as itself: not the settings dialog, not a slot.
if [ "$mode" = play ] || [ "$mode" = play-start ] || [ "$mode" = play-glued ]; then
  grep -q "mode PlayFile: loaded \"/.*\" (0x00000000)" "$log" || fail "the file was not played"
fi
# After its first frame the player draws at idle priority; wait_for gives up
# when it got no processor meanwhile.
case $mode in
  play-start | play-glued) ;;
  *) wait_for ": 3 frames drawn" 90 || fail "no frames after the first" ;;
esac

# End the run as its user or host would.
case $mode in
  play) xdotool key a ;;                                   # any key ends a played file
  play-start | play-glued) kill -TERM "$pid" ;;
  previewW)                                                # Escape closes the preview's window
    win=$(xdotool search --classname orvanta | head -n 1)
    [ -n "$win" ] || fail "no preview window"
    # Made at the frame's size (720x540), centred on the 1280x800 display: the
    # first frame is drawn at that size, the window never grows or moves.
    grep -q "first frame drawn after .* at 720x540" "$log" || fail "the first frame was not 720x540"
    geometry=$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' ')
    [ "$geometry" = "X=280 Y=130 WIDTH=720 HEIGHT=540 " ] || fail "the preview window is at $geometry"
    xdotool windowfocus --sync "$win" key Escape ;;
  saver)                                                   # the mouse moved
    # The first move is only remembered; the later ones go beyond the tolerance.
    for xy in "100 100" "400 400" "600 500"; do xdotool mousemove $xy; sleep 0.3; done ;;
  preview-parent) kill "$parent_pid" ;;                    # the host closes its window
  window-id | xscreensaver-env | root) kill -TERM "$pid" ;;  # the screen-saver host's end
esac

# At idle priority the end waits for whatever CPU the other tests leave.
wait_for_player_end 60 || fail "still running 60 s after it was asked to end"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
grep -q "ended after" "$log" || fail "no clean end"
frames=$(sed -n 's/.*ended after \([0-9]*\) frames.*/\1/p' "$log")
[ "$mode" = play-start ] || [ "$mode" = play-glued ] || [ "${frames:-0}" -gt 1 ] || fail "only ${frames:-0} frames"
if [ "$mode" = previewW ]; then
  grep -q "CreateDevice" "$work/cache/Vexmora/Prismadel/Result.log" || fail "the preview's log has no device"
fi
echo "ok ($mode): $frames frames"
