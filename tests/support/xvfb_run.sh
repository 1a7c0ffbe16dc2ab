#!/usr/bin/env bash
# Runs a command on an Xvfb server of its own, as many tests do side by side.
#   xvfb_run.sh [-s "SERVER ARGUMENTS"] [-w [-p]] COMMAND [ARGUMENT...]
# -w also runs a window manager (openbox) on the server, as a user's desktop
# has one: it places, frames and focuses new windows. The command starts once
# the manager has claimed the screen. -p stops the manager 0.7 s of every
# second (SIGSTOP, SIGCONT), as a manager that others starve is stalled.
# The server picks its display number itself (-displayfd), which is atomic:
# scanning for a free number and starting a server on it, as xvfb-run -a does,
# lets two tests started together end up with one display between them. The
# server asks for a cookie of its own, which only this command is given, and it
# is known to answer before the command starts. The command's exit status is
# the script's.
set -u
server_args="-screen 0 1280x1024x24"
window_manager=0
stall_manager=0
while [ $# -gt 0 ]; do
  case $1 in
    -s) [ $# -ge 2 ] || break; server_args=$2; shift 2 ;;
    -w) window_manager=1; shift ;;
    -p) stall_manager=1; shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: xvfb_run.sh [-s \"SERVER ARGUMENTS\"] [-w [-p]] COMMAND [ARGUMENT...]" >&2; exit 2; }
if [ "$window_manager" = 1 ] && ! command -v openbox >/dev/null 2>&1; then
  echo "xvfb_run.sh: -w needs the window manager openbox, which is not installed (scripts/install-deps installs it)" >&2
  exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/prismadel-xvfb.XXXXXX") || exit 1
server=""
manager=""
staller=""
stop_server() {
  # The manager is let go on before it is ended.
  if [ -n "$staller" ]; then
    kill "$staller" 2>/dev/null
    wait "$staller" 2>/dev/null
    staller=""
    kill -CONT "$manager" 2>/dev/null
  fi
  if [ -n "$manager" ]; then
    kill "$manager" 2>/dev/null
    wait "$manager" 2>/dev/null
    manager=""
  fi
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
  fi
}
trap 'stop_server; rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server reads every cookie in its file whatever display it names; the
# client's entry for the number the server took is added once it is known.
cookie=$(mcookie)
export XAUTHORITY=$dir/Xauthority
xauth -q add :0 . "$cookie" 2>/dev/null

for attempt in 1 2 3 4 5; do
  : >"$dir/display"
  # shellcheck disable=SC2086 # the server arguments are words
  # -noreset: the server keeps going when its last client leaves (the check
  # below is its first), instead of starting afresh under the next client.
  # -r: no key repeats by themselves. A test's keys are pressed and released by
  # a program that a busy machine may stop between the two for longer than the
  # repeat's delay: Ctrl+A released before its A then repeated the A alone.
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -r $server_args 3>"$dir/display" 2>"$dir/server.log" &
  server=$!
  number=""
  # Up to 60 s by the clock (a count of rounds stretches with the machine's load).
  deadline=$((${EPOCHREALTIME%[.,]*} + 60))
  while :; do
    number=$(tr -dc 0-9 <"$dir/display")
    [ -n "$number" ] && break
    kill -0 "$server" 2>/dev/null || break
    [ "${EPOCHREALTIME%[.,]*}" -lt "$deadline" ] || break
    sleep 0.1
  done
  if [ -n "$number" ] && kill -0 "$server" 2>/dev/null; then
    export DISPLAY=:$number
    xauth -q add "$DISPLAY" . "$cookie"
    # A server that takes the connection but never answers counts as not answering.
    if timeout -k 10 60 xdpyinfo >/dev/null 2>&1; then
      break
    fi
  fi
  echo "xvfb_run.sh: the server (attempt $attempt) did not answer${number:+ on :$number}:" >&2
  cat "$dir/server.log" >&2
  stop_server
  if [ "$attempt" -eq 5 ]; then
    # One line that says what gave up: the test never ran, so no fault of what
    # it tests is shown.
    echo "xvfb_run.sh: gave up: no X server of its own answered in 5 attempts; the test did not run" >&2
    exit 1
  fi
  sleep 1
done

# The window manager has claimed the screen once the root window names the
# window of its check (a manager that started but is not yet managing would let
# the command's first windows appear unmanaged).
if [ "$window_manager" = 1 ]; then
  # A configuration and cache of its own, not the user's.
  mkdir -p "$dir/wm/config" "$dir/wm/cache"
  XDG_CONFIG_HOME=$dir/wm/config XDG_CACHE_HOME=$dir/wm/cache openbox --sm-disable >"$dir/wm.log" 2>&1 &
  manager=$!
  deadline=$((${EPOCHREALTIME%[.,]*} + 60))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! kill -0 "$manager" 2>/dev/null || [ "${EPOCHREALTIME%[.,]*}" -ge "$deadline" ]; then
      echo "xvfb_run.sh: gave up: the window manager did not start on $DISPLAY; the test did not run. Its log:" >&2
      cat "$dir/wm.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ "$stall_manager" = 1 ]; then
    (
      trap 'kill -CONT "$manager" 2>/dev/null; exit 0' TERM
      while kill -STOP "$manager" 2>/dev/null; do
        sleep 0.7
        kill -CONT "$manager" 2>/dev/null || break
        sleep 0.3
      done
    ) &
    staller=$!
  fi
fi

"$@"
status=$?
# A failed command may have failed on the server: say how the server is (77
# is a skip, which says its own cause).
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
  if kill -0 "$server" 2>/dev/null; then
    echo "xvfb_run.sh: the command failed ($status); the server on $DISPLAY still runs. Its log:" >&2
  else
    echo "xvfb_run.sh: the command failed ($status); the server on $DISPLAY had ended. Its log:" >&2
  fi
  cat "$dir/server.log" >&2
fi
exit "$status"
