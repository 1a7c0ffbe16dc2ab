#!/usr/bin/env bash
# SIGTERM during start-up (once what to show is loaded) or once the first
# frame is drawn, or the user's own end (Escape in a played file, the mouse
# over the screen saver): the player leaves at once with the mode's status,
# without taking the device and the window down one by one. The user's end is
# given while a busy loop shares the player's one CPU, where a frame at idle
# priority takes many seconds: it is heard by the player's input watch, not
# at the main thread's next frame. A played file and
# the screen saver end with 0 and their trace line; a movie job cut short
# fails, says so (stderr and its log) and leaves no movie and no temporary
# file: an older movie of the same name stays as it was.
#   orvanta_quit.sh ORVANTA PRISMADEL_REG DEMO_DOCUMENT MODE WHEN
# MODE: play, saver (on the test's X display) or movie (headless);
# WHEN: start or frame (SIGTERM), input (the user, after the first frame: a
# key in a played file, mouse moves over the screen saver) or click (a click
# without a move over the screen saver)
set -uo pipefail
orvanta=$1 reg=$2 demo=$3 mode=$4 when=$5
work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private_player_env.sh"
log=$work/stderr.txt
movie=$work/out/demo.wmv
fail() { echo "FAIL ($mode, $when): $*"; echo "--- orvanta's output:"; cat "$log"; exit 1; }

case $mode in
  play) "$orvanta" "$demo" 2>"$log" & ;;
  saver) "$orvanta" /s 2>"$log" & ;;
  movie)
    key='HKCU\Software\Vexmora\Prismadel\Settings\Movie'
    "$reg" set "$key" FileName "\"$movie\"" >/dev/null
    "$reg" set "$key" SizeWidth dword:00000140 >/dev/null
    "$reg" set "$key" SizeHeight dword:000000f0 >/dev/null
    "$reg" set "$key" Length dword:0000012c >/dev/null  # 300 s: never done before the signal
    # An older movie of the same name is kept when the new one is cut short.
    [ "$when" = frame ] && echo "older movie" >"$movie"
    env -u DISPLAY -u WAYLAND_DISPLAY "$orvanta" /movie 2>"$log" & ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
pid=$!

. "$(dirname "$0")/../../support/processor_wait.sh"
# Waits up to $2 seconds for the pattern $1 in orvanta's output (with the
# processor budget $3, see processor_wait.sh); fails when the player ends first
# or the time runs out (gives up when it was starved).
wait_for() {
  wait_for_player "$@"
  case $? in
    1) fail "ended before '$1'" ;;
    2) fail "no '$1' within $2 s" ;;
  esac
}

# start: what to show is loaded, the window, the device and the first frame are to come.
signal_at="first frame drawn"
[ "$when" = start ] && signal_at="orvanta: mode "
wait_for "$signal_at" 150 "$processor_budget_start_ms"
[ "$when" = start ] && grep -q "first frame drawn" "$log" && echo "note: the first frame came before the signal"
# The signal after the first frame comes while the drawing goes on at idle
# priority, which a player that hangs after its first frame never gets to.
[ "$when" = start ] || wait_for ": 3 frames drawn" 90

# A movie, like every playing mode, starts at normal priority (a quit during
# start-up is not held back on a busy machine) and draws from its second frame
# on with every thread at idle priority, the encoder's and the GL driver's too.
if [ "$mode" = movie ] && [ "$when" = frame ]; then
  # Threads that the encoder or the GL driver start late are lowered a second
  # later, which a busy machine can stretch.
  # The thread that sleeps until a quit signal comes keeps normal priority.
  threads() { ps -L -o cls=,comm= -p "$pid" | awk '$2 != "orvanta-quit" {print $1}'; }
  seen="" classes=""
  all_idle() {
    classes=$(threads | sort | uniq -c | tr -s ' \n' ' ')
    [ -n "$classes" ] || fail "ended with threads above idle priority: $seen"
    seen=$classes
    ! threads | grep -qv IDL
  }
  wait_until 20 all_idle || fail "threads above idle priority: $classes"
  [ "$(ps -L -o cls=,comm= -p "$pid" | awk '$2 == "orvanta-quit" {print $1}')" = TS ] ||
    fail "the quit signals' thread is not at normal priority"
fi

# The memory releaser: at normal priority, holding none of the player's files.
releaser=$(ps --ppid "$pid" -o pid=,comm= | awk '$2 == "orvanta-release" {print $1}')
[ -n "$releaser" ] || fail "no memory releaser beside the player"
[ "$(ps -o cls= -p "$releaser" | tr -d ' ')" = TS ] || fail "the memory releaser is not at normal priority"
[ "$(ls "/proc/$releaser/fd" | wc -l)" -eq 1 ] || fail "the memory releaser holds files: $(ls -l "/proc/$releaser/fd")"

# The thread that takes the signals, and the input watch once there is one,
# ask for the shortest time slice, so they run at once on a busy machine:
# seen where the kernel gives threads slices of their own (6.12 on).
if [ "$(uname -r | awk -F. '{print $1 * 1000 + $2}')" -ge 6012 ] && [ -r "/proc/$pid/sched" ]; then
  for name in orvanta-quit orvanta-input; do
    tid=$(ps -L -o tid=,comm= -p "$pid" | awk -v name=$name '$2 == name {print $1}')
    [ -n "$tid" ] || continue
    slice=$(awk '$1 == "se.slice" {print $3}' "/proc/$pid/task/$tid/sched" 2>/dev/null)
    [ -z "$slice" ] || [ "$slice" -le 100000 ] || fail "$name runs with a slice of $slice ns"
  done
fi

kill -0 "$pid" 2>/dev/null || fail "ended before the signal"
if [ "$when" = input ] || [ "$when" = click ]; then
  # From the second frame on the drawing threads are at idle priority.
  grep -q "input watch on window" "$log" || fail "no input watch"
  # The input comes while the player is stopped; it goes on with every thread,
  # and a busy loop at normal priority, on one CPU.
  kill -STOP "$pid"
  # The last of the processors the test may use (taskset -c 2,3 gives 2 and
  # 3, where nproc counts 2 and CPU 1 lies outside the set).
  cpu=$(player_cpus $$) cpu=${cpu% } cpu=${cpu##* }
  taskset -c "$cpu" sh -c 'while :; do :; done' &
  taskset -apc "$cpu" "$pid" >/dev/null || fail "cannot pin the player to CPU $cpu"
  threads=$(ps -L -o tid=,cls=,comm= -p "$pid" | tr -s ' \n' ' ')
  case $mode in
    play)
      win=$(xdotool search --classname orvanta | head -n 1)
      [ -n "$win" ] || fail "no window"
      xdotool windowfocus --sync "$win" key Escape ;;
    # The first move is only remembered; the later ones go beyond the tolerance.
    saver)
      if [ "$when" = click ]; then
        xdotool click 1
      else
        for xy in "100 100" "400 400" "600 500"; do xdotool mousemove $xy; sleep 0.3; done
      fi ;;
    *) fail "no user's end in this mode" ;;
  esac
  kill -CONT "$pid"
else
  kill -TERM "$pid"
fi
# Generous: the run shares the machine with other tests under the sanitizers.
# The signal and the input are taken at normal priority, but the process is
# taken down by its last thread, at idle priority once the drawing is: where
# other processes hold every processor that may starve as the drawing does.
# The sanitizer tree's player runs its leak check on the way out, seconds of
# processor time at normal priority.
wait_for_player_end 30 || fail "still running 30 s after it was asked to end"
wait "$pid"
code=$?
# The releaser ends with the player, once it has freed the memory.
releaser_ended() { ! kill -0 "$releaser" 2>/dev/null; }
wait_until 5 releaser_ended
[ "$(ps -o stat= -p "$releaser" | cut -c1)" = Z ] || ! kill -0 "$releaser" 2>/dev/null ||
  fail "the memory releaser outlived the player by 5 s"

if [ "$mode" = movie ]; then
  # 1, a failure; the leak check's status instead when it found leaks.
  [ "$code" -eq 1 ] || fail "a movie cut short ended with exit code $code, not 1"
  grep -q "the movie was interrupted" "$log" || fail "no word of the interruption"
  leftovers=$(ls -A "$work/out" | grep -v '^demo\.wmv$')
  [ -z "$leftovers" ] || fail "left in the movie's folder: $leftovers"
  if [ "$when" = frame ]; then
    [ "$(cat "$movie")" = "older movie" ] || fail "the older movie was replaced"
    grep -q "Movie interrupted" "$work/cache/Vexmora/Prismadel/Result.log" || fail "the log has no word of it"
  else
    [ -e "$movie" ] && fail "a movie file was made"
  fi
else
  [ "$code" -eq 0 ] || fail "exit code $code"
  grep -q "ended after [0-9]* frames (exit code 0)" "$log" || fail "no end line"
  # The device, the scene and the window went with the process.
  grep -q "device released" "$log" && fail "the device was taken down before leaving"
  if [ "$when" = input ] || [ "$when" = click ]; then
    grep -q "the input ends the run" "$log" || fail "the input was not heard by the input watch (threads: $threads)"
  fi
fi
echo "ok ($mode, $when)"
