#!/usr/bin/env bash
# Starts orvanta in a mode that hands over to the options library, waits for
# its window, sends SIGNAL and checks that the program ends promptly and
# cleanly, the dialog closed as by Cancel (nothing written).
#   orvanta_signal.sh ORVANTA LIBMENDRIX DEMO_DOCUMENT MODE SIGNAL
# MODE: configure, setup, upgrade, import; SIGNAL: TERM or INT
set -uo pipefail
program=$1 library=$2 demo=$3 mode=$4 signal=$5
work=$(mktemp -d)
# The player loads the library from beside itself.
mkdir -p "$work/bin"
cp "$program" "$work/bin/orvanta"
ln -s "$library" "$work/bin/libmendrix.so"
orvanta=$work/bin/orvanta
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_PLAYER_TRACE=1 HOME=$work/home
mkdir -p "$work/common" "$work/home"
log=$work/stderr.txt
fail() { echo "FAIL ($mode, SIG$signal): $*"; echo "--- orvanta's output:"; cat "$log"; exit 1; }

case $mode in
  configure) "$orvanta" /c 2>"$log" & ;;
  setup) "$orvanta" -setup 2>"$log" & ;;
  upgrade) "$orvanta" -upgrade 2>"$log" & ;;
  import) "$orvanta" -i "$demo" 2>"$log" & ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
pid=$!

# The library's window is mapped (a loaded machine under the sanitizers is slow to start GTK).
window=""
for _ in $(seq 1 900); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || fail "ended before its window showed"
  sleep 0.1
done
[ -n "$window" ] || fail "no window after 90 s"

sent=$(date +%s%N)
kill -"$signal" "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "still running 5 s after SIG$signal"
wait "$pid"
code=$?
ms=$(( ($(date +%s%N) - sent) / 1000000 ))
[ "$code" -eq 0 ] || fail "exit code $code"
# Cancel writes nothing: no slot flags, no slot file.
[ -d "$work/registry" ] && grep -rqs "Slot-" "$work/registry" && fail "the dialog stored its values"
ls "$work/data"/*/*/ScreenSaver*.pmdli >/dev/null 2>&1 && fail "a slot was written"
echo "ok ($mode, SIG$signal): ended $ms ms after the signal"
