#!/usr/bin/env bash
# The screen saver inside XScreenSaver itself: the daemon runs as an ordinary
# user (it refuses root) with orvanta as its one GL display mode, is told to
# blank, and then to unblank, which ends orvanta with SIGTERM. The player must
# have drawn frames inside the daemon's window and ended cleanly.
#   orvanta_xscreensaver.sh ORVANTA DEMO_DOCUMENT      (on an X display open to all: Xvfb -ac)
set -uo pipefail
orvanta=$1 demo=$2
command -v xscreensaver >/dev/null || { echo "xscreensaver is not installed"; exit 1; }
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data/Vexmora/Prismadel"
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"
cat >"$work/home/.xscreensaver" <<EOT
mode: one
selected: 0
timeout: 0:10:00
lock: False
splash: False
fade: False
unfade: False
programs: GL: PRISMADEL_PLAYER_TRACE=1 $orvanta --root 2>>$work/home/orvanta.txt \\n
EOT
cat >"$work/session.sh" <<EOT
xscreensaver --no-splash --verbose --log "$work/home/daemon.log" &
for _ in \$(seq 1 50); do xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
xscreensaver-command -activate >/dev/null
for _ in \$(seq 1 900); do grep -q "first frame drawn" "$work/home/orvanta.txt" 2>/dev/null && break; sleep 0.1; done
sleep 1
xscreensaver-command -deactivate >/dev/null
for _ in \$(seq 1 100); do grep -q "ended after" "$work/home/orvanta.txt" 2>/dev/null && break; sleep 0.1; done
xscreensaver-command -exit >/dev/null
wait
EOT
env_vars=(HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
  XDG_DATA_HOME="$work/data" PRISMADEL_REGISTRY_ROOT="$work/registry" PRISMADEL_COMMON_DATA="$work/common"
  PRISMADEL_NO_MESSAGE_BOXES=1 DISPLAY="$DISPLAY" ASAN_OPTIONS="${ASAN_OPTIONS:-}")
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work"
  runuser -u nobody -- env -i PATH="$PATH" "${env_vars[@]}" bash "$work/session.sh"
else
  env -i PATH="$PATH" "${env_vars[@]}" bash "$work/session.sh"
fi
fail() { echo "FAIL: $*"; echo "--- orvanta:"; cat "$work/home/orvanta.txt" 2>/dev/null
  echo "--- daemon:"; tail -20 "$work/home/daemon.log" 2>/dev/null; exit 1; }
grep -q "first frame drawn" "$work/home/orvanta.txt" 2>/dev/null || fail "no frame drawn inside the daemon's window"
grep -q "ended after [0-9]* frames (exit code 0)" "$work/home/orvanta.txt" || fail "no clean end on the daemon's SIGTERM"
grep -q "killing pid" "$work/home/daemon.log" || fail "the daemon did not end the player"
echo "ok: $(grep -o 'ended after [0-9]* frames' "$work/home/orvanta.txt")"
