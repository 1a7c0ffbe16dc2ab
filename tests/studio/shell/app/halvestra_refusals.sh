#!/usr/bin/env bash
# What the studio refuses at its start, each named and the program ended, never
# a crash nor a wait: a damaged options library beside it (a copy cut short into
# its loadable segments, as a broken copy or a full disk leaves it), without a
# display (said in the studio's own line too) and with one (where the message also shows in a box, closed here with
# Return, and which fits the screen with a long path in it); and a pipe given
# where a document should be.
#   halvestra_refusals.sh HALVESTRA LIBMENDRIX      (on an X display)
set -uo pipefail
program=$1 library=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../../../support/message_box.sh"
# A folder deep enough that the library's path alone is wider than the screen.
bin=$work/bin/programs-installed-for-every-user-of-this-machine/prismadel-studio-and-player/release-build
mkdir -p "$bin" "$work/home"
cp "$program" "$bin/halvestra"
head -c $(($(stat -c %s "$library") / 3)) "$library" >"$bin/libmendrix.so"
export HOME=$work/home PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config \
  XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common NO_AT_BRIDGE=1
failed=0
# Ended by itself (not by the time limit, not by a signal, not with a leak
# report), with the words expected.
check() {
  local what=$1 code=$2 says=$3
  if [ "$code" -eq 0 ] || [ "$code" -eq 124 ] || { [ "$code" -gt 128 ] && [ "$code" -lt 160 ]; } ||
    grep -q "LeakSanitizer" "$work/out.txt" ||
    ! grep -q "^halvestra: " "$work/out.txt" || ! grep -qF "$says" "$work/out.txt"; then
    echo "FAIL ($what): exit code $code, output:"; cat "$work/out.txt"; failed=1
  fi
}
damaged="($bin/libmendrix.so: the file is"
env -u DISPLAY timeout -k 10 60 "$bin/halvestra" >"$work/out.txt" 2>&1
code=$?
check "no display" $code "$damaged"
# No toolkit's words: the studio's own line names what is missing, status 2 as the player's.
check "no display" $code "halvestra: the window system could not be started: no display is set (DISPLAY)"
[ "$code" -eq 2 ] || { echo "FAIL (no display): exit code $code, not 2"; failed=1; }
BOX_GEOMETRY=$work/box.txt run_with_box "display" "$work/out.txt" "$bin/halvestra"
check "display" $? "$damaged"
# The box, its path broken over lines, inside the screen with room to spare: a
# box as wide as the screen was cut down to it, and its text with it.
screen=$(xdpyinfo | awk '/dimensions:/ {print $2; exit}')
if [ -s "$work/box.txt" ]; then
  . "$work/box.txt"
  if [ "$X" -le 0 ] || [ $((X + WIDTH)) -ge "${screen%x*}" ] || [ "$Y" -le 0 ] || [ $((Y + HEIGHT)) -ge "${screen#*x}" ]; then
    echo "FAIL (display): the box at ${WIDTH}x${HEIGHT}+${X}+${Y} does not fit the ${screen} screen"; failed=1
  fi
fi

# The whole library beside it, and a pipe for the document.
mkdir -p "$work/whole"
cp "$program" "$work/whole/halvestra"
cp "$library" "$library.sha256" "$work/whole/"
mkfifo "$work/home/pipe.pmdli"
run_with_box "pipe" "$work/out.txt" "$work/whole/halvestra" "$work/home/pipe.pmdli"
check "pipe" $? "'$work/home/pipe.pmdli' cannot be opened: it is a pipe, not a file."
[ "$failed" -eq 0 ] && echo "ok: the damaged library and the pipe are named and the studio ends"
exit "$failed"
