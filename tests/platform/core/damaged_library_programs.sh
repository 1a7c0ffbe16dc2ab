#!/usr/bin/env bash
# The options library damaged inside (its length right), beside the programs
# that load it: the player's settings (/c) and the studio each name the file
# and end, never crash. Each kind of damage of damage_library, one at a time;
# the library's own digest beside it, as the build left it. The studio runs
# with the display (its message box closed with Return) or without one.
#   damaged_library_programs.sh ORVANTA HALVESTRA LIBMENDRIX DAMAGE_LIBRARY   (on an X display)
set -uo pipefail
orvanta=$1 halvestra=$2 library=$3 damage=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../../support/message_box.sh"
mkdir -p "$work/bin" "$work/home"
# Linked rather than copied where the file system allows: the programs are large.
for program in "$orvanta" "$halvestra"; do
  ln "$program" "$work/bin/" 2>/dev/null || cp "$program" "$work/bin/"
done
export HOME=$work/home PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config \
  XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common NO_AT_BRIDGE=1 \
  MENDRIX_AUTOCLOSE_MS=20000
failed=0
# Ended by itself (not by the time limit, not by a signal, not by the
# sanitizer's report of a crash or a leak), with the file named as damaged.
check() {
  local what=$1 code=$2 program=$3
  if [ "$code" -eq 0 ] || [ "$code" -eq 124 ] || { [ "$code" -gt 128 ] && [ "$code" -lt 160 ]; } ||
    grep -qE "AddressSanitizer|LeakSanitizer" "$work/out.txt" ||
    ! grep -q "^$program: " "$work/out.txt" ||
    ! grep -qF "$work/bin/libmendrix.so: the file is damaged" "$work/out.txt"; then
    echo "FAIL ($what): exit code $code, output:"; cat "$work/out.txt"; failed=1
  fi
}
cp "$library.sha256" "$work/bin/libmendrix.so.sha256" || { echo "FAIL: the build left no digest beside $library"; exit 1; }
kinds=$("$damage" --kinds) || exit 1
for kind in $kinds; do
  rm -f "$work/bin/libmendrix.so"
  "$damage" "$kind" "$library" "$work/bin/libmendrix.so" || { echo "FAIL ($kind): not damaged"; failed=1; continue; }
  timeout -k 10 60 "$work/bin/orvanta" /c >"$work/out.txt" 2>&1
  check "orvanta /c, $kind" $? orvanta
  # The studio shows its message box too for the named kinds, and only writes
  # it for the random spots (the check before either is the same).
  if [[ $kind == spot* ]]; then
    env -u DISPLAY timeout -k 10 60 "$work/bin/halvestra" >"$work/out.txt" 2>&1
    check "halvestra without a display, $kind" $? halvestra
  else
    run_with_box "halvestra, $kind" "$work/out.txt" "$work/bin/halvestra"
    check "halvestra, $kind" $? halvestra
  fi
done
# The whole library beside them loads: what was refused was the damage.
cp "$library" "$work/bin/libmendrix.so"
env -u DISPLAY timeout -k 10 60 "$work/bin/orvanta" /c >"$work/out.txt" 2>&1
grep -q "damaged" "$work/out.txt" && { echo "FAIL: the whole library was refused:"; cat "$work/out.txt"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok: every kind of damage named by orvanta /c and halvestra ($(echo $kinds | wc -w) kinds)"
exit "$failed"
