#!/usr/bin/env bash
# The display as a loaded machine has it: one that takes the connection and
# answers 6 s late is waited for, by the settings (/c) and by a played file,
# and a played file's display that turns the first connection away is asked again;
# one that goes away under a played file ends it in the player's one line;
# one that is not there fails at once with the display named, in the player's
# one line (no other library's complaint before it); one that never
# answers gets words of its own after a long wait (30 s), from the settings
# and from a played file; SIGTERM while
# the settings wait for their display ends them as Cancel does, status 0 and
# no word. A display that turns this user away (no cookie, another cookie),
# one that takes no more clients (for the whole wait) and one that is not
# there are each said in one true line alone, by a played file (in a window
# and full screen), the screen saver, the full-screen preview, the settings and
# the studio; a server full for a moment is waited for until it takes the
# connection. A quit and a crash while the video starts on a late display
# leave their words on standard error. The settings show on a server that
# starts afresh when its last client leaves and reads late, as a busy one does
# (the display's probe must not leave before the toolkit has connected), and
# when the toolkit's first connection is turned away (its start is tried again).
# The late, silent and late-reading displays are slow_display_proxy's. Each
# run of the player has a limit by the clock, and one still running at its
# limit has its threads' stacks printed before it is ended.
#   orvanta_slow_display.sh ORVANTA LIBMENDRIX PROXY DEMO_DOCUMENT FILLER [HALVESTRA]   (on an X display)
set -uo pipefail
program=$1 library=$2 proxy=$3 demo=$4 filler=$5 studio=${6:-}
work=$(mktemp -d)
proxies=()
pid=""
trap 'kill ${proxies[*]} $pid 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home"
ln "$program" "$work/bin/orvanta" 2>/dev/null || cp "$program" "$work/bin/orvanta"
ln -s "$library" "$work/bin/libmendrix.so"
ln -s "$library.sha256" "$work/bin/libmendrix.so.sha256"
[ -n "$studio" ] && cp "$studio" "$work/bin/halvestra"
. "$(dirname "$0")/private_player_env.sh"
. "$(dirname "$0")/../../support/processor_wait.sh"
export HOME=$work/home NO_AT_BRIDGE=1
# The settings' runs say nothing when all goes well; a played file's trace tells its first frame.
unset PRISMADEL_PLAYER_TRACE
real=${DISPLAY#:}
cookie=$(xauth list "$DISPLAY" | awk '{print $3; exit}')
failed=0
fail() { echo "FAIL ($1): $2, output:"; cat "$work/out.txt"; failed=1; }
# Each step says when it starts, so a step that outlasts its limit is named.
began=$(clock_ms)
step() { echo "step at $((($(clock_ms) - began) / 1000)) s: $*"; }

# The player ($pid) with arguments "$@", its output in out.txt (the wait's $log).
log=$work/out.txt
start_player() {
  "$work/bin/orvanta" "$@" >"$log" 2>&1 &
  pid=$!
}
# Its status once it has ended, waiting at most $1 s by the clock: a player
# still running then hangs (no step here needs half that), so its threads'
# stacks are printed, it is ended (TERM, then KILL 20 s on) and the status is 124.
end_player() {
  wait_until "$1" process_ended "$pid"
  if ! process_ended "$pid"; then
    echo "the player (pid $pid) still ran after $1 s; its threads:"
    # Where the debugger may not attach (a container without ptrace), each
    # thread's name, state and the kernel function it waits in.
    stacks=""
    command -v gdb >/dev/null 2>&1 &&
      stacks=$(timeout -k 5 60 gdb -p "$pid" -batch -nx -ex "thread apply all bt" 2>/dev/null | grep -E '^(Thread|#)')
    if [ -n "$stacks" ]; then
      echo "$stacks"
    else
      for task in /proc/"$pid"/task/*; do
        echo "${task##*/} $(cat "$task/comm" 2>/dev/null) $(awk '{print $3}' "$task/stat" 2>/dev/null)" \
          "$(cat "$task/wchan" 2>/dev/null)"
      done
    fi
    kill -TERM "$pid" 2>/dev/null
    wait_until 20 process_ended "$pid" || kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    pid=""
    return 124
  fi
  wait "$pid"
  local code=$?
  pid=""
  return "$code"
}
run_player() { start_player "${@:2}"; end_player "$1"; }

# A display number nobody uses, with this user's cookie for it.
free_display() {
  local n
  for n in $(seq $((5000 + RANDOM % 1000)) 6999); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
}
# Starts a proxy as display $1 (delay $2 ms, upstream $3 or none, the first
# $4 connections turned away or "+K" the K-th alone, the server reading $5 ms
# late); its input is a pipe that ends it when the script ends.
start_proxy() {
  mkfifo "$work/proxy-$1.in"
  "$proxy" "$1" "$2" ${3:+"$3"} ${4:+"$4"} ${5:+"$5"} <"$work/proxy-$1.in" >"$work/proxy-$1.out" 2>&1 &
  proxies+=($!)
  exec {hold}>"$work/proxy-$1.in"
  wait_until 10 grep -q ready "$work/proxy-$1.out"
  grep -q ready "$work/proxy-$1.out" || { echo "FAIL: the proxy :$1 did not start"; cat "$work/proxy-$1.out"; exit 1; }
  xauth -q add ":$1" . "$cookie"
}

late=$(free_display)
start_proxy "$late" 6000 "$real"
# Plays until its first frame, then SIGTERM ends it with 0. After its first
# frame the player draws at idle priority, and its end with it: the waits
# tell a player starved by the machine's other work (the test gives up) from
# one that hangs.
play_until_first_frame() {
  local what=$1 code
  step "$what"
  PRISMADEL_PLAYER_TRACE=1 DISPLAY=:$2 start_player "$demo"
  wait_for_player "first frame drawn" 180 "$processor_budget_start_ms" || fail "$what" "no first frame"
  kill -TERM "$pid" 2>/dev/null
  wait_for_player_end 120 || fail "$what" "still running 120 s after SIGTERM"
  end_player 5
  code=$?
  [ "$code" -eq 0 ] || fail "$what" "exit code $code"
}
# The settings on the late display: shown (and closed as by Cancel after 3 s).
step "orvanta /c on a display that answers late"
start=$(date +%s)
DISPLAY=:$late MENDRIX_AUTOCLOSE_MS=3000 run_player 180 /c
code=$?
[ "$code" -eq 0 ] && [ ! -s "$work/out.txt" ] || fail "orvanta /c on a display that answers late" "exit code $code"
[ $(($(date +%s) - start)) -ge 6 ] || fail "orvanta /c on a display that answers late" "it did not wait for it"
play_until_first_frame "a played file on a display that answers late" "$late"
# A quit and a crash while the video starts on a display that answers late
# (SDL's connection, the second the proxy takes after the display was asked,
# waits for its answer): their words come on standard error, none held back.
# The crash's report is a sanitizer's (a build without one writes none).
starting=$(free_display)
start_proxy "$starting" 6000 "$real"
sanitized=0
grep -qaE '__(asan|tsan|msan)_init' "$program" && sanitized=1
while read -r what signal status words; do
  [ "$words" != sanitizer ] || [ "$sanitized" = 1 ] || continue
  [ "$words" != sanitizer ] || words="Sanitizer: SEGV"
  step "$what while the video starts on a late display"
  taken=$(grep -c '^taken' "$work/proxy-$starting.out")
  PRISMADEL_PLAYER_TRACE=1 DISPLAY=:$starting start_player -f "$demo"
  wait_until 120 eval '[ "$(grep -c "^taken" "$work/proxy-$starting.out")" -ge $((taken + 2)) ]'
  kill -"$signal" "$pid"
  end_player 60
  code=$?
  if { [ "$status" != any ] && [ "$code" -ne "$status" ]; } || ! grep -q "${words//_/ }" "$log"; then
    fail "$what while the video starts on a late display" "exit code $code"
  fi
done <<EOF2
a-quit TERM 0 ^orvanta:_ended_after_
a-crash SEGV any sanitizer
EOF2
# A display that turns the player's first connection away and takes the next.
busy=$(free_display)
start_proxy "$busy" 0 "$real" 1
play_until_first_frame "a played file on a display that turned one connection away" "$busy"
# A display that goes away under a played file (its server ended, the
# session was logged out): the player's one line naming it, status 2, and no
# crash on the way out.
gone=$(free_display)
start_proxy "$gone" 0 "$real"
what="a played file whose display goes away"
step "$what"
PRISMADEL_PLAYER_TRACE=1 DISPLAY=:$gone start_player "$demo"
wait_for_player "first frame drawn" 180 "$processor_budget_start_ms" || fail "$what" "no first frame"
kill -KILL "${proxies[-1]}"
wait_for_player_end 120 || fail "$what" "still running 120 s after its display went away"
end_player 5
code=$?
if [ "$code" -ne 2 ] || ! grep -q "^orvanta: the connection to the display :$gone was lost, so the run ended$" "$log" ||
  grep -q "XIO\|AddressSanitizer\|Assertion" "$log"; then
  fail "$what" "exit code $code"
fi

# The settings shown, closed as by Cancel after 1 s: status 0 and no word.
settings_shown() {
  local what=$1 code
  step "$what"
  DISPLAY=:$2 MENDRIX_AUTOCLOSE_MS=1000 run_player 120 /c
  code=$?
  [ "$code" -eq 0 ] && [ ! -s "$work/out.txt" ] || fail "$what" "exit code $code"
}
# A server that starts afresh when its last client leaves (no -noreset), read
# late by 1.5 s: when the probe's end reaches it after it took the toolkit's
# connection and before that connection's set-up, it drops the toolkit's
# connection as it starts afresh, as a busy server did in about one start of
# fourteen. Each start waits until the last one's connections have ended there.
: >"$work/fresh.display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 800x600x24 3>"$work/fresh.display" \
  >"$work/fresh.log" 2>&1 &
proxies+=($!)
wait_until 60 grep -q '[0-9]' "$work/fresh.display"
fresh=$(tr -dc 0-9 <"$work/fresh.display")
if [ -z "$fresh" ]; then
  echo "FAIL: the server that starts afresh did not start"
  cat "$work/fresh.log"
  exit 1
fi
xauth -q add ":$fresh" . "$cookie"
reading_late=$(free_display)
start_proxy "$reading_late" 0 "$fresh" 0 1500
all_ended() { [ "$(grep '^open' "$work/proxy-$reading_late.out" | tail -n 1)" = "open 0" ]; }
for round in 1 2 3; do
  grep -q '^open' "$work/proxy-$reading_late.out" && wait_until 30 all_ended
  settings_shown "orvanta /c on a server starting afresh that reads late (start $round)" "$reading_late"
done
# The toolkit's connection (the second: the probe's is the first) turned away once.
turned_away=$(free_display)
start_proxy "$turned_away" 0 "$real" +2
settings_shown "orvanta /c whose toolkit's first connection is turned away" "$turned_away"

# A server of its own that takes 64 clients at most, made full by the filler
# (its input a pipe: the filler holds the clients until it ends).
: >"$work/full.display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -maxclients 64 -screen 0 800x600x24 \
  3>"$work/full.display" >"$work/full.log" 2>&1 &
proxies+=($!)
wait_until 60 grep -q '[0-9]' "$work/full.display"
full=$(tr -dc 0-9 <"$work/full.display")
[ -n "$full" ] || { echo "FAIL: the server to fill did not start"; cat "$work/full.log"; exit 1; }
xauth -q add ":$full" . "$cookie"
# Fills it, once the last filler has ended; the filler holds its clients
# until it is ended ($filling).
filling=""
fill() {
  [ -n "$filling" ] && { kill "$filling" 2>/dev/null; wait "$filling"; }
  : >"$work/filler-$1.out"
  DISPLAY=:$full "$filler" <"$work/filler.in" >"$work/filler-$1.out" 2>/dev/null &
  filling=$!
  proxies+=($!)
  wait_until 60 grep -q full "$work/filler-$1.out"
  grep -q full "$work/filler-$1.out" || { echo "FAIL: the server :$full was not filled"; exit 1; }
}
mkfifo "$work/filler.in"
exec {filler_input}<>"$work/filler.in"
fill whole-wait

# Each cause a display has to refuse a program, said in the program's one true
# line and nothing else, in each mode; the modes of a cause run side by side
# (a full server is asked again for the whole 30 s wait). The cause: its
# display, cookie file (empty: this user's) and words.
: >"$work/no-cookie"
: >"$work/stale-cookie"
XAUTHORITY=$work/stale-cookie xauth -q add "$DISPLAY" . "$(mcookie)"
absent=$(free_display)
modes="played-file full-screen screen-saver full-screen-preview settings studio"
while read -r cause display cookies words; do
  step "the modes on a display that is $cause"
  round=()
  for mode in $modes; do
    args=() status=2 line="orvanta: no window system could be opened: the display $display could not be opened ${words//_/ }"
    run=$work/bin/orvanta
    case $mode in
      played-file) args=("$demo") ;;
      full-screen) args=(-f "$demo") ;;
      screen-saver) args=(/s) ;;
      full-screen-preview) args=(/previewFS) ;;
      settings) args=(/c) status=1
        line="orvanta: the window system could not be started on the display $display ${words//_/ }, so nothing could be shown" ;;
      studio) [ -n "$studio" ] || continue
        run=$work/bin/halvestra
        line="halvestra: the window system could not be started on the display $display ${words//_/ }" ;;
    esac
    echo "$status $line" >"$work/expected-$mode"
    (
      [ "$cookies" = - ] || export XAUTHORITY=$work/$cookies
      DISPLAY=$display timeout -k 10 120 "$run" "${args[@]}" >"$work/out-$mode.txt" 2>&1
      echo $? >"$work/status-$mode"
    ) &
    round+=($!)
  done
  wait "${round[@]}"
  for mode in $modes; do
    [ -e "$work/expected-$mode" ] || continue
    read -r status line <"$work/expected-$mode"
    if [ "$(cat "$work/status-$mode" 2>/dev/null)" != "$status" ] || [ "$(cat "$work/out-$mode.txt")" != "$line" ]; then
      cp "$work/out-$mode.txt" "$work/out.txt"
      fail "$mode on a display that is $cause" "exit code $(cat "$work/status-$mode" 2>/dev/null), expected $status and '$line'"
    fi
    rm -f "$work/expected-$mode" "$work/status-$mode"
  done
done <<EOF2
without-this-user's-cookie $DISPLAY no-cookie (it_is_running,_but_this_user_may_not_use_it)
holding-another-cookie $DISPLAY stale-cookie (it_is_running,_but_this_user_may_not_use_it)
full :$full - (it_is_running,_but_takes_no_more_clients)
not-there :$absent - (it_is_not_running)
EOF2

# A server full for a moment is waited for: the settings show and a played
# file draws. Seen through a proxy, which tells each connection it takes: the
# server is freed once the program was turned away and asked again (its third
# connection; a program that gave up makes none).
crowded=$(free_display)
start_proxy "$crowded" 0 "$full"
free_once_asked_again() {
  wait_until 120 eval "[ \$(grep -c '^taken' '$work/proxy-$crowded.out') -ge $(($1 + 3)) ]"
  kill "$filling"
}
fill moment
free_once_asked_again "$(grep -c '^taken' "$work/proxy-$crowded.out")" &
freeing=$!
settings_shown "orvanta /c on a server full for a moment" "$crowded"
wait "$freeing"
fill moment-again
free_once_asked_again "$(grep -c '^taken' "$work/proxy-$crowded.out")" &
freeing=$!
play_until_first_frame "a played file on a server full for a moment" "$crowded"
wait "$freeing"

# No display at all there: said at once.
step "orvanta /c without its display"
start=$(date +%s)
DISPLAY=:$absent run_player 60 /c
code=$?
if [ "$code" -ne 1 ] || ! grep -q "^orvanta: the window system could not be started on the display :$absent (it is not running" "$work/out.txt"; then
  fail "orvanta /c without its display" "exit code $code"
fi
[ $(($(date +%s) - start)) -lt 15 ] || fail "orvanta /c without its display" "it waited $(($(date +%s) - start)) s"
# A played file there, where no runtime folder is set (as for root): the
# display named in the player's one line, status 2, and nothing else on stderr.
step "a played file without its display"
(unset XDG_RUNTIME_DIR WAYLAND_DISPLAY; DISPLAY=:$absent run_player 60 "$demo")
code=$?
if [ "$code" -ne 2 ] || [ "$(wc -l <"$work/out.txt")" -ne 1 ] ||
  ! grep -q "^orvanta: no window system could be opened: the display :$absent could not be opened" "$work/out.txt"; then
  fail "a played file without its display" "exit code $code"
fi

# A display that takes the connection and never answers: its own words after the long wait.
silent=$(free_display)
start_proxy "$silent" 0
step "orvanta /c on a display that never answers"
DISPLAY=:$silent run_player 120 /c
code=$?
if [ "$code" -ne 1 ] || [ "$(wc -l <"$work/out.txt")" -ne 1 ] ||
  ! grep -q "^orvanta: the display :$silent took the connection but did not answer within 30 seconds" "$work/out.txt"; then
  fail "orvanta /c on a display that never answers" "exit code $code"
fi
# A played file on it: the same long wait, then the display named, status 2.
step "a played file on a display that never answers"
DISPLAY=:$silent run_player 120 "$demo"
code=$?
if [ "$code" -ne 2 ] ||
  ! grep -q "^orvanta: no window system could be opened: the display :$silent took the connection but did not answer within 30 seconds" "$work/out.txt"; then
  fail "a played file on a display that never answers" "exit code $code"
fi
# SIGTERM while the settings wait for it: ended as by Cancel.
step "SIGTERM while orvanta /c waits for its display"
DISPLAY=:$silent start_player /c
sleep 3
kill -TERM "$pid"
start=$(date +%s)
end_player 60
code=$?
[ "$code" -eq 0 ] && [ ! -s "$work/out.txt" ] || fail "SIGTERM while orvanta /c waits for its display" "exit code $code"
[ $(($(date +%s) - start)) -lt 10 ] || fail "SIGTERM while orvanta /c waits for its display" "it went on $(($(date +%s) - start)) s"
[ "$failed" -eq 0 ] && echo "ok: a late display waited for, a server starting afresh, a turned-away connection and a server full for a moment outlasted, each refusal named in one line by every mode, a silent one and a lost one named, SIGTERM obeyed, a quit and a crash during the start heard"
exit "$failed"
