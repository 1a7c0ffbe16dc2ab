#!/usr/bin/env bash
# Signals in quick succession, as when a screen-saver daemon and a session
# manager both end the player, or a timeout signals the child and then its
# group, or its terminal closes (SIGHUP) as it is ended: two or three SIGTERMs,
# or SIGTERM, SIGINT and SIGHUP mixed, to the player or to its
# process group, during start-up or after the first frame. However many come,
# the player ends as for one signal: a played file, the screen saver and the
# test mode with 0 and their end line, a movie cut short with 1 and one word of
# it; never by a signal of its own (SIGABRT), and nothing on stderr but the
# player's own lines (no Xlib or GL complaint from a half-closed process).
# Nothing of the player's session outlives it: with MODE box the signals come
# while a message box shows (a windowed movie whose folder is missing), which
# the toolkit shows from a child process; the movie never began, so the quit
# does not report it interrupted.
#   orvanta_quit_burst.sh ORVANTA PRISMADEL_REG DEMO_DOCUMENT MODE [ROUNDS]
# MODE: play, saver (/s), test (/t), movie (headless), movie-window or box. ROUNDS (default 6,
# or $QUIT_BURST_ROUNDS) runs, each with the next kind of burst and gap
# between its signals; LOAD=1 adds a busy loop beside the player on its one CPU.
set -uo pipefail
orvanta=$1 reg=$2 demo=$3 mode=$4 rounds=${5:-${QUIT_BURST_ROUNDS:-6}}
work=$(mktemp -d)
load=""
trap 'kill -KILL $(jobs -p) $load 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private_player_env.sh"
log=$work/stderr.txt
key='HKCU\Software\Vexmora\Prismadel\Settings\Movie'
"$reg" set "$key" FileName "\"$work/out/demo.wmv\"" >/dev/null
"$reg" set "$key" SizeWidth dword:00000140 >/dev/null
"$reg" set "$key" SizeHeight dword:000000f0 >/dev/null
"$reg" set "$key" Length dword:0000012c >/dev/null  # 300 s: never done before the signals

# The last processor the test may use (nproc counts them: under taskset -c 2,3
# it says 2, and CPU 1 lies outside the set).
cpu=$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/self/status) cpu=${cpu##*[,-]}
if [ "${LOAD:-0}" = 1 ]; then
  taskset -c "$cpu" sh -c 'while :; do :; done' &
  load=$!
  disown "$load"
fi
pin=()
[ "${LOAD:-0}" = 1 ] && pin=(taskset -c "$cpu")

bursts=("TERM TERM" "TERM TERM TERM" "TERM INT" "HUP TERM" "INT HUP HUP")
# Seconds between the signals: a signal that comes while the last is still
# pending is merged with it, one that comes later finds the way out under way.
gaps=(0 0.02 0.5 0.005 0.2 1 0.05)
round=0 what=""
fail() {
  echo "FAIL ($mode, round $round: $what): $*"
  echo "--- orvanta's output:"
  cat "$log"
  exit 1
}

# Waits up to $2 seconds for the pattern $1 in the output; fails when the player ends first.
wait_for() {
  for _ in $(seq 1 $(($2 * 20))); do
    grep -q "$1" "$log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "ended before '$1'"
    sleep 0.05
  done
  fail "no '$1' within $2 s"
}

for ((round = 0; round < rounds; ++round)); do
  burst=${bursts[round % ${#bursts[@]}]}
  target=process
  ((round / 3 % 2)) && target=group
  when=frame
  ((round / 6 % 2)) && when=start
  gap=${gaps[round % 7]}
  what="$burst $gap s apart to the $target, $when"
  # The last round's output goes first: the new one is opened by the child.
  rm -f "$work"/out/* "$log"
  # A session of its own: its process group is the player's alone.
  case $mode in
    play) setsid "${pin[@]}" "$orvanta" "$demo" 2>"$log" & ;;
    saver) setsid "${pin[@]}" "$orvanta" /s 2>"$log" & ;;
    test) setsid "${pin[@]}" "$orvanta" /t 2>"$log" & ;;
    movie) env -u DISPLAY -u WAYLAND_DISPLAY setsid "${pin[@]}" "$orvanta" /movie 2>"$log" & ;;
    movie-window) setsid "${pin[@]}" "$orvanta" /movie 2>"$log" & ;;
    box)
      "$reg" set "$key" FileName "\"$work/missing/demo.wmv\"" >/dev/null
      # The toolkit shows its boxes through zenity where there is one: this one
      # waits for an answer that never comes.
      mkdir -p "$work/bin"
      printf '#!/bin/sh\nexec sleep 3600\n' >"$work/bin/zenity"
      chmod +x "$work/bin/zenity"
      PATH=$work/bin:$PATH env -u PRISMADEL_NO_MESSAGE_BOXES setsid "${pin[@]}" "$orvanta" /movie 2>"$log" & ;;
    *) echo "unknown mode $mode"; exit 2 ;;
  esac
  pid=$!
  if [ "$mode" = box ]; then
    wait_for "There was a problem creating the movie file" 120
    # The box's own process: a child of the player's beside the memory releaser.
    box=""
    for _ in $(seq 1 600); do
      box=$(ps --ppid "$pid" -o pid=,comm= | awk '$2 != "orvanta-release" {print $1}')
      [ -n "$box" ] && break
      sleep 0.05
    done
    [ -n "$box" ] || fail "no message box's process"
  elif [ "$when" = start ]; then
    wait_for "orvanta: mode " 90
  else
    wait_for "first frame drawn" 120
  fi
  [ "$(ps -o pgid= -p "$pid" | tr -d ' ')" = "$pid" ] || fail "the player leads no process group of its own"
  to=$pid
  [ "$target" = group ] && to=-$pid
  first=1
  for signal in $burst; do
    [ "$first" = 1 ] || [ "$gap" = 0 ] || sleep "$gap"
    first=0
    kill -"$signal" -- "$to" 2>/dev/null
  done
  # Generous: the run shares the machine with other tests under the sanitizers.
  for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "still running 30 s after the signals"
  wait "$pid"
  code=$?
  [ "$code" -ne 134 ] || fail "ended by SIGABRT"
  other=$(grep -v '^orvanta: ' "$log")
  # The box's message goes on over several lines.
  [ "$mode" = box ] && other=$(grep -v -e '^orvanta: ' -e '^"' -e '^$' -e '^The file or folder may be' "$log")
  [ -z "$other" ] || fail "stderr has more than the player's own lines: $other"
  if [ "$mode" = movie ] || [ "$mode" = movie-window ]; then
    [ "$code" -eq 1 ] || fail "exit code $code, not 1 as for one signal"
    [ "$(grep -c "the movie was interrupted" "$log")" -eq 1 ] || fail "not one word of the interruption"
    [ -z "$(ls -A "$work/out")" ] || fail "left in the movie's folder: $(ls -A "$work/out")"
  else
    grep -q "the movie was interrupted" "$log" && fail "a movie that never began reported interrupted"
    [ "$code" -eq 0 ] || fail "exit code $code, not 0 as for one signal"
    [ "$(grep -c "ended after [0-9]* frames (exit code 0)" "$log")" -eq 1 ] || fail "not one end line"
  fi
  # Nothing of the player's session outlives it (the memory releaser ends with it).
  for _ in $(seq 1 100); do pgrep -s "$pid" >/dev/null || break; sleep 0.05; done
  pgrep -s "$pid" >/dev/null && fail "left running in its session: $(pgrep -a -s "$pid")"
done
echo "ok ($mode: $rounds rounds)"
