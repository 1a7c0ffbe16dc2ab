#!/usr/bin/env bash
# "Select as my screen saver" read by XScreenSaver itself: for a ~/.xscreensaver
# with LF, CRLF and mixed line ends that runs a random display mode, the library's
# selection (the set-up wizard's and the studio's action) is made, then the real
# daemon is told to blank. It must run the player, not another display mode. The
# daemon refuses root, so everything runs as an ordinary user.
#   select_screen_saver_daemon.sh MENDRIX_TEST_HOST     (on an X display open to all: Xvfb -ac)
set -uo pipefail
host=$1
command -v xscreensaver >/dev/null || { echo "xscreensaver is not installed"; exit 1; }
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
# The player as the daemon would start it: it says it ran, then waits for the daemon's SIGTERM.
mkdir -p "$work/bin"
cat >"$work/bin/orvanta" <<EOT
#!/bin/sh
echo "player \$*" >>"\$HOME/ran.txt"
exec sleep 60
EOT
# Another display mode, which a daemon that misread the file would run.
cat >"$work/bin/othermode" <<EOT
#!/bin/sh
echo "othermode \$*" >>"\$HOME/ran.txt"
exec sleep 60
EOT
# The settings the selection opens at its end: here it opens nothing.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xscreensaver-settings"
chmod 755 "$work/bin/"*

cat >"$work/session.sh" <<'EOT'
xscreensaver --no-splash --verbose --log "$HOME/daemon.log" &
for _ in $(seq 1 50); do xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
xscreensaver-command -activate >/dev/null
for _ in $(seq 1 100); do [ -s "$HOME/ran.txt" ] && break; sleep 0.1; done
xscreensaver-command -deactivate >/dev/null
sleep 0.5
xscreensaver-command -exit >/dev/null
wait
EOT

failed=0
for ends in lf crlf mixed; do
  home=$work/home-$ends
  mkdir -p "$home"
  # Settings of the user's own and a random display mode among two others.
  lines=("timeout:	0:10:00" "lock:		False" "splash:		False" "fade:		False" "unfade:		False"
    "mode:		random" "selected:	1" "programs:	\\" "  $work/bin/othermode -root \\n\\" "  $work/bin/othermode -alt \\n")
  : >"$home/.xscreensaver"
  for i in "${!lines[@]}"; do
    end=$'\n'
    if [ "$ends" = crlf ] || { [ "$ends" = mixed ] && [ $((i % 2)) -eq 0 ]; }; then end=$'\r\n'; fi
    printf '%s%s' "${lines[$i]}" "$end" >>"$home/.xscreensaver"
  done
  cp "$home/.xscreensaver" "$work/before-$ends"
  env_vars=(HOME="$home" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
    PRISMADEL_REGISTRY_ROOT="$home/registry" PRISMADEL_COMMON_DATA="$home/common" DISPLAY="$DISPLAY"
    MENDRIX_TEST_LIBDIR="$MENDRIX_TEST_LIBDIR" NO_AT_BRIDGE=1 ASAN_OPTIONS="${ASAN_OPTIONS:-}"
    LSAN_OPTIONS="${LSAN_OPTIONS:-}")
  run=(env -i PATH="$work/bin:$PATH" "${env_vars[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody "$work"
    run=(runuser -u nobody -- "${run[@]}")
  fi
  selected=$("${run[@]}" "$host" 999 "X:$work/bin/orvanta" 2>&1)
  if [ "$selected" != $'result 999 0x00000000\nresult X:'"$work/bin/orvanta"' 0x00000000' ]; then
    echo "FAIL ($ends): the selection answered: $selected"; failed=1; continue
  fi
  "${run[@]}" bash "$work/session.sh"
  if ! grep -q "^player --root" "$home/ran.txt" 2>/dev/null || grep -q othermode "$home/ran.txt"; then
    echo "FAIL ($ends): the daemon did not run the player; it ran:"; cat "$home/ran.txt" 2>/dev/null
    echo "--- preferences:"; cat -A "$home/.xscreensaver"; echo "--- daemon:"; tail -20 "$home/daemon.log"
    failed=1
  fi
  # The user's own settings are all there, each line with its own end.
  while IFS= read -r line; do
    case "$line" in mode:* | selected:* | programs:* | "  $work"*) continue ;; esac
    grep -qxF -- "$line" "$home/.xscreensaver" || { echo "FAIL ($ends): the line '$line' was changed or lost"; failed=1; }
  done <"$work/before-$ends"
  cmp -s "$work/before-$ends" "$home/.xscreensaver.bak" || { echo "FAIL ($ends): the backup is not the old file"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "ok: the daemon runs the player after the selection, with LF, CRLF and mixed line ends"
exit "$failed"
