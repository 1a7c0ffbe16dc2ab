#!/usr/bin/env bash
# The screen saver inside XScreenSaver itself: the daemon runs as an ordinary
# user (it refuses root) with orvanta as its one GL display mode, is told to
# blank, and then to unblank, which ends orvanta with SIGTERM. The player must
# have drawn frames inside the daemon's window and ended cleanly. Every wait is
# by the clock; the waits on the player are processor_wait.sh's, so a player
# starved by a busy machine gives up with the cause (77) and a hung one fails.
#   orvanta_xscreensaver.sh ORVANTA DEMO_DOCUMENT      (on an X display open to all: Xvfb -ac)
set -uo pipefail
orvanta=$1 demo=$2
command -v xscreensaver >/dev/null || { echo "xscreensaver is not installed"; exit 1; }
work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work/home" "$work/data/Vexmora/Prismadel"
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"
log=$work/home/orvanta.txt
cat >"$work/home/.xscreensaver" <<EOT
mode: one
selected: 0
timeout: 0:10:00
lock: False
splash: False
fade: False
unfade: False
programs: GL: PRISMADEL_PLAYER_TRACE=1 $orvanta --root 2>>$log \\n
EOT
env_vars=(HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
  XDG_DATA_HOME="$work/data" PRISMADEL_REGISTRY_ROOT="$work/registry" PRISMADEL_COMMON_DATA="$work/common"
  PRISMADEL_NO_MESSAGE_BOXES=1 DISPLAY="$DISPLAY" ASAN_OPTIONS="${ASAN_OPTIONS:-}")
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  user=nobody
  chown -R nobody "$work"
fi
# Runs a command as the daemon's user, in the daemon's environment.
as_user() {
  if [ "$user" = nobody ]; then
    runuser -u nobody -- env -i PATH="$PATH" "${env_vars[@]}" "$@"
  else
    env -i PATH="$PATH" "${env_vars[@]}" "$@"
  fi
}

daemon=""
stop_daemon() {
  [ -n "$daemon" ] || return 0
  as_user xscreensaver-command -exit >/dev/null 2>&1
  daemon_gone() { ! kill -0 "$daemon" 2>/dev/null; }
  wait_until 10 daemon_gone || kill "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  daemon=""
}
trap 'stop_daemon; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; echo "--- orvanta:"; cat "$log" 2>/dev/null
  echo "--- daemon:"; tail -20 "$work/home/daemon.log" 2>/dev/null; exit 1; }

. "$(dirname "$0")/../../support/processor_wait.sh"

as_user xscreensaver --no-splash --verbose --log "$work/home/daemon.log" &
daemon=$!
daemon_answers() { as_user xscreensaver-command -version >/dev/null 2>&1; }
wait_until 30 daemon_answers || fail "the daemon did not answer within 30 s"
as_user xscreensaver-command -activate >/dev/null || fail "the daemon refused to blank"

# The daemon starts the player through a shell; the player is the newest
# orvanta of the daemon's user with this test's home: the same user may run
# other daemons, and their players, on the machine meanwhile.
pid=""
player_started() {
  local candidate
  pid=""
  for candidate in $(pgrep -u "$user" -x orvanta); do
    tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null | grep -qxF "HOME=$work/home" && pid=$candidate
  done
  [ -n "$pid" ]
}
wait_until 30 player_started || fail "the daemon started no player within 30 s"
wait_for_player "first frame drawn" 150 "$processor_budget_start_ms" || fail "no frame drawn inside the daemon's window"
sleep 1
as_user xscreensaver-command -deactivate >/dev/null || fail "the daemon refused to unblank"
wait_for_player "ended after" 60 "$processor_budget_end_ms" || fail "no end on the daemon's SIGTERM"
stop_daemon

grep -q "ended after [0-9]* frames (exit code 0)" "$log" || fail "no clean end on the daemon's SIGTERM"
grep -q "killing pid" "$work/home/daemon.log" || fail "the daemon did not end the player"
echo "ok: $(grep -o 'ended after [0-9]* frames' "$log")"
