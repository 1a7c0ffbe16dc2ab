#!/usr/bin/env bash
# The studio with a damaged options library beside it (a copy cut short into its
# loadable segments, as a broken copy or a full disk leaves it): the file is
# named and the program ends, without a display and with one (where the message
# also shows in a box, closed here with Return), never a crash.
#   halvestra_damaged_library.sh HALVESTRA LIBMENDRIX      (on an X display)
set -uo pipefail
program=$1 library=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home"
cp "$program" "$work/bin/halvestra"
head -c $(($(stat -c %s "$library") / 3)) "$library" >"$work/bin/libmendrix.so"
export HOME=$work/home PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config \
  XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common NO_AT_BRIDGE=1
failed=0
# Ended by itself (not by the time limit, not by a signal), the damaged file named.
check() {
  local what=$1 code=$2
  if [ "$code" -eq 0 ] || [ "$code" -eq 124 ] || { [ "$code" -gt 128 ] && [ "$code" -lt 160 ]; } ||
    ! grep -q "^halvestra: " "$work/out.txt" || ! grep -qF "($work/bin/libmendrix.so: the file is" "$work/out.txt"; then
    echo "FAIL ($what): exit code $code, output:"; cat "$work/out.txt"; failed=1
  fi
}
env -u DISPLAY timeout 60 "$work/bin/halvestra" >"$work/out.txt" 2>&1
check "no display" $?

timeout 60 "$work/bin/halvestra" >"$work/out.txt" 2>&1 &
pid=$!
studio=""
for _ in $(seq 1 100); do studio=$(pgrep -P "$pid" -n) && break; sleep 0.1; done
box=$(timeout 30 xdotool search --sync --onlyvisible --pid "${studio:-0}" 2>/dev/null | head -1)
if [ -z "$box" ]; then
  echo "FAIL (display): no message box"; failed=1
else
  xdotool windowfocus --sync "$box" key Return
fi
wait "$pid"
check "display" $?
[ "$failed" -eq 0 ] && echo "ok: the damaged library is named and the studio ends"
exit "$failed"
