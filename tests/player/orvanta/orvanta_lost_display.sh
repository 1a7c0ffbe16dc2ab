#!/usr/bin/env bash
# A display that goes away under a run (its server ended, the session was
# logged out), at its start, at its first frame or window and later, in each
# mode that shows something: the run ends with one line that names the
# display, once, and status 2; no crash, no temporary file left (a windowed
# movie's is removed and its log says the movie was cut short). The display
# is a slow_display_proxy of the test's own server, ended by TERM or KILL. A
# display gone before the program reached it is one that cannot be opened,
# named in one line, no crash either. LOST_DISPLAY_ROUNDS repeats the table (CI runs it once;
# later rounds end the display at other moments of the start);
# LOST_DISPLAY_MODES (a pattern of modes) runs some of it.
#   orvanta_lost_display.sh ORVANTA LIBMENDRIX PROXY DEMO_DOCUMENT REG MOVIE_MODULE [HALVESTRA]
#   (on an X display)
set -uo pipefail
program=$1 library=$2 proxy=$3 demo=$4 reg=$5 module=$6 studio=${7:-}
rounds=${LOST_DISPLAY_ROUNDS:-1} modes=${LOST_DISPLAY_MODES:-.}
work=$(mktemp -d)
proxy_pid="" pid=""
trap 'kill -KILL $proxy_pid $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home"
cp "$program" "$work/bin/orvanta"
cp "$library" "$work/bin/libmendrix.so"
[ -e "$library.sha256" ] && cp "$library.sha256" "$work/bin/"
cp "$module" "$module.sha256" "$work/bin/"
[ -n "$studio" ] && cp "$studio" "$work/bin/halvestra"
. "$(dirname "$0")/private_player_env.sh"
. "$(dirname "$0")/../../support/processor_wait.sh"
export HOME=$work/home NO_AT_BRIDGE=1
log=$work/out.txt
real=$DISPLAY
cookie=$(xauth list "$DISPLAY" | awk '{print $3; exit}')
key='HKCU\Software\Vexmora\Prismadel\Settings\Movie'
"$reg" set "$key" FileName "\"$work/out/demo.wmv\"" >/dev/null
"$reg" set "$key" SizeWidth dword:00000140 >/dev/null
"$reg" set "$key" SizeHeight dword:000000f0 >/dev/null
"$reg" set "$key" Length dword:0000012c >/dev/null  # 300 s: never done before the display goes
failed=0
fail() { echo "FAIL ($1): $2, output:"; cat "$log"; failed=1; }

free_display() {
  local n
  for n in $(seq $((5000 + RANDOM % 1000)) 6999); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
}
# A proxy of the test's server as display :$gone, ended by the run's signal.
start_proxy() {
  gone=$(free_display)
  rm -f "$work/proxy.in" && mkfifo "$work/proxy.in"
  # Read 1 ms late, so that it tells each connection it takes ("open N").
  "$proxy" "$gone" 0 "${real#:}" 0 1 <"$work/proxy.in" >"$work/proxy.out" 2>&1 &
  proxy_pid=$!
  exec {hold}>"$work/proxy.in"
  wait_until 10 grep -q ready "$work/proxy.out"
  grep -q ready "$work/proxy.out" || { echo "FAIL: the proxy did not start"; cat "$work/proxy.out"; exit 1; }
  xauth -q add ":$gone" . "$cookie"
}
# Whether the proxy has taken $1 connections: each rise of its "open" count is
# one (its other lines, "taken N" among them, leave the count alone).
connections() { [ "$(awk '$1 == "open" {k += $2 > n; n = $2} END {print k + 0}' "$work/proxy.out")" -ge "$1" ]; }
# Whether the program ($pid) shows a window (the toolkit's programs: a visible one of its own).
window_shown() { DISPLAY=$real xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; }
# A host window for the player to play in (xmessage of x11-utils), on the proxy.
host=""
start_host() {
  DISPLAY=:$gone xmessage -geometry 400x300+50+50 -name orvanta-host "host window" >/dev/null 2>&1 &
  host_window() { host=$(DISPLAY=:$gone xdotool search --classname orvanta-host 2>/dev/null | head -n 1); [ -n "$host" ]; }
  wait_until 10 host_window || { echo "FAIL: no host window"; exit 1; }
}

# MODE: how the program shows (frame: the player's first frame; window: a
# toolkit's window); WHEN: start (DELAY, K@S: S s after the program's K-th
# connection), shown, or steady (2 s after shown); SIGNAL: the proxy's end.
run_case() {
  local mode=$1 kind=$2 when=$3 signal=$4 delay=$5 args=$6 what code lines
  what="$mode, $when, $signal"
  echo "case: $what"
  local t0=$EPOCHREALTIME t1 t2 t3
  start_proxy
  rm -rf "$work/out" && mkdir -p "$work/out"
  rm -f "$work/cache/Vexmora/Prismadel/Result.log"
  [ "$mode" = host-window ] && start_host
  args=${args//DEMO/$demo}
  args=${args//HOST/$host}
  local command=$work/bin/orvanta
  [ "$mode" = studio ] && command=$work/bin/halvestra
  # shellcheck disable=SC2086
  DISPLAY=:$gone "$command" $args >"$log" 2>&1 &
  pid=$!
  case $when in
    # DELAY s after the program's K-th connection to the display (K@DELAY);
    # rounds after the first wait a time of their own, up to twice the table's.
    start)
      wait_until 180 connections "${delay%@*}" || fail "$what" "no connection ${delay%@*} to the display"
      delay=${delay#*@}
      sleep "$([ "$round" -eq 0 ] && echo "$delay" || awk -v d="$delay" -v r=$RANDOM 'BEGIN {print d * 2 * r / 32768}')"
      ;;
    *)
      if [ "$kind" = frame ]; then
        wait_for_player "first frame drawn" 180 "$processor_budget_start_ms" || { fail "$what" "no first frame"; }
      else
        wait_until 180 window_shown || fail "$what" "no window shown"
      fi
      [ "$when" = steady ] && sleep 2
      ;;
  esac
  # A movie that had begun leaves its temporary in its folder until the end.
  t1=$EPOCHREALTIME
  local movie_begun=0
  [ -n "$(find "$work/out" -name '*.tmp')" ] && movie_begun=1
  kill -"$signal" "$proxy_pid"
  wait "$proxy_pid" 2>/dev/null
  proxy_pid=""
  exec {hold}>&-
  wait_until 120 process_ended "$pid"
  if ! process_ended "$pid"; then
    fail "$what" "still running 120 s after its display went away"
    kill -KILL "$pid"
  fi
  wait "$pid"
  code=$?
  pid=""
  t2=$EPOCHREALTIME
  [ -n "$host" ] && { pkill -KILL -x -f "xmessage -geometry 400x300+50+50 -name orvanta-host host window" 2>/dev/null; host=""; }
  lines=$(grep -c ":$gone\b" "$log")
  echo "  status $code: $(grep -m 1 ":$gone\b" "$log")"
  if grep -q "was lost, so the run ended" "$log"; then
    [ "$code" -eq 2 ] || fail "$what" "exit code $code after the loss"
    grep -q "^${command##*/}: the connection to the display :$gone was lost, so the run ended$" "$log" ||
      fail "$what" "not the program's line"
    [ "$lines" -eq 1 ] || fail "$what" "$lines lines name the display, not one"
  elif [ "$when" != start ]; then
    fail "$what" "no line of the lost display (exit code $code)"
  elif [ "$code" -eq 0 ] || { [ "$code" -gt 128 ] && [ "$code" -lt 160 ]; } || [ "$lines" -ne 1 ]; then
    # Gone before the program reached it: a display that cannot be opened, named once.
    fail "$what" "exit code $code, $lines lines name the display"
  fi
  grep -q "XIO\|AddressSanitizer\|Assertion\|runtime error\|Gdk-Message\|Fatal IO" "$log" && fail "$what" "a crash or a library's words"
  # The movie's temporary, and a settings file's half written beside it. The
  # GL driver's shader cache is its own: a program ended while the driver's
  # thread writes an entry leaves that entry's .tmp, which the next write of
  # it takes over.
  left=$(find "$work" -type f \( -name '*.tmp' -o -path '*/.tmp/*' \) -not -path '*/mesa_shader_cache/*')
  [ -z "$left" ] || fail "$what" "left: $left"
  if [ "$movie_begun" = 1 ]; then
    grep -q "Movie interrupted by the loss of its display" "$work/cache/Vexmora/Prismadel/Result.log" 2>/dev/null ||
      fail "$what" "the log does not say the movie was cut short"
  fi
  t3=$EPOCHREALTIME
  # The row's seconds: in all, until the display was ended, and from there to the program's end.
  awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" 'BEGIN {printf "  %.1f s (display ended at %.1f, the program %.1f later)\n", d - a, b - a, c - b}'
}

for ((round = 0; round < rounds; ++round)); do
  while read -r mode kind when signal delay args; do
    [ "$mode" = studio ] && [ -z "$studio" ] && continue
    [[ $mode =~ $modes ]] || continue
    run_case "$mode" "$kind" "$when" "$signal" "$delay" "$args"
  done <<EOF
played-file frame shown KILL 0 DEMO
played-file frame start TERM 1@0 DEMO
full-screen-file frame steady TERM 0 -fDEMO
screen-saver frame steady KILL 0 /s
preview-window frame shown TERM 0 /previewW
host-window frame steady KILL 0 /p HOST
movie-window frame shown KILL 0 /movie
movie-window frame steady TERM 0 /movie
settings window shown KILL 0 /c
settings window start TERM 2@0.1 /c
settings window start KILL 2@0.4 /c
studio window shown KILL 0 DEMO
studio window start TERM 1@0.3 DEMO
studio window start KILL 1@0.8 DEMO
EOF
done
[ "$failed" -eq 0 ] && echo "ok: each lost display named once, status 2, nothing left behind"
exit "$failed"
