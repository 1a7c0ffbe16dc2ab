#!/usr/bin/env bash
# What the user asked for is answered: a missing document, playlist or path
# is named with a failure instead of the settings or a screen saver, and the
# settings, a played file and the screen saver on a display that cannot be
# opened fail with the display named instead of playing where nobody sees it.
#   orvanta_arguments.sh ORVANTA LIBMENDRIX DEMO_DOCUMENT
set -uo pipefail
program=$1 library=$2 demo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The player loads the library from beside itself.
mkdir -p "$work/bin" "$work/home/sub" "$work/common"
cp "$program" "$work/bin/orvanta"
ln -s "$library" "$work/bin/libmendrix.so"
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_NO_MESSAGE_BOXES=1 HOME=$work/home
cd "$work/home" || exit 1
failed=0
# name the user typed | the file the message must name
for row in "nosuch.pmdli|$work/home/nosuch.pmdli" "sub/typo.pmdliq|$work/home/sub/typo.pmdliq" \
  "$work/gone.pmdlip|$work/gone.pmdlip"; do
  name=${row%%|*} named=${row#*|}
  # No display: were the name taken for a mode, the run would fail later and differently.
  env -u DISPLAY timeout -k 10 60 "$work/bin/orvanta" "$name" >"$work/out.txt" 2>&1
  code=$?
  if [ "$code" -eq 0 ] || [ "$code" -eq 124 ] || [ "$code" -eq 137 ] || ! grep -qF "\"$named\"" "$work/out.txt"; then
    echo "FAIL: orvanta $name: exit code $code, output:"; cat "$work/out.txt"; failed=1
  fi
done
# A document glued to its switch is played, not taken for a missing file of
# that name: with no display it gets as far as opening one.
cp "$demo" "$work/home/glued.pmdli"
for args in "-fglued.pmdli" "/Fglued.pmdli" "-f$work/home/glued.pmdli" "/f$work/home/glued.pmdli"; do
  env -u DISPLAY timeout -k 10 60 "$work/bin/orvanta" "$args" >"$work/out.txt" 2>&1
  code=$?
  if [ "$code" -ne 2 ] || grep -q "there is no file" "$work/out.txt" || ! grep -q "display" "$work/out.txt"; then
    echo "FAIL: orvanta $args: exit code $code, output:"; cat "$work/out.txt"; failed=1
  fi
done
# A display that is named but not there: the settings cannot open, said once
# in the player's words with the display named, nothing else.
DISPLAY=:87 timeout -k 10 60 "$work/bin/orvanta" /c >"$work/out.txt" 2>&1
code=$?
if [ "$code" -eq 0 ] || [ "$code" -eq 124 ] || [ "$code" -eq 137 ] || [ "$(wc -l <"$work/out.txt")" -ne 1 ] ||
  ! grep -q "^orvanta: the window system could not be started on the display :87" "$work/out.txt"; then
  echo "FAIL: orvanta /c without its display: exit code $code, output:"; cat "$work/out.txt"; failed=1
fi
# A display that is not running, and one this user may not use (its server
# asks for an authorisation the user does not have): nothing is played.
cp "$demo" "$work/home/demo.pmdli"
for args in "demo.pmdli" "/s"; do
  DISPLAY=:87 timeout -k 10 20 "$work/bin/orvanta" $args >"$work/out.txt" 2>&1
  code=$?
  # Said once, in the player's own words.
  if [ "$code" -ne 2 ] || [ "$(grep -c "could not be opened" "$work/out.txt")" -ne 1 ] ||
    ! grep -q "^orvanta: .*the display :87 could not be opened" "$work/out.txt"; then
    echo "FAIL: orvanta $args on a display that is not running: exit code $code, output:"; cat "$work/out.txt"
    failed=1
  fi
  bash "$(dirname "$0")/../../support/xvfb_run.sh" bash -c 'XAUTHORITY=/dev/null timeout -k 10 20 "$0" $1 >"$2" 2>&1; echo $? >"$2.code"' \
    "$work/bin/orvanta" "$args" "$work/out.txt"
  code=$(cat "$work/out.txt.code")
  if [ "$code" -ne 2 ] || ! grep -q "the display :[0-9]* could not be opened" "$work/out.txt"; then
    echo "FAIL: orvanta $args on a display it may not use: exit code $code, output:"; cat "$work/out.txt"
    failed=1
  fi
done
# Nothing of the machine's is made by a run that could not even start: the
# all-users slot folder is the installer's.
if [ -e "$work/common/Vexmora" ]; then
  echo "FAIL: a run without its display made $(find "$work/common" -mindepth 1 | head -1)"; failed=1
fi
[ "$failed" -eq 0 ] && echo "ok: missing files named, no display reported"
exit "$failed"
