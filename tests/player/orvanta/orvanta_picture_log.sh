#!/usr/bin/env bash
# A picture refused for its size, and one shown smaller for it, are named in
# the preview's Result.log with their declared size: the studio's preview of a
# document showing both (orvanta /previewW, as the studio starts it).
#   orvanta_picture_log.sh ORVANTA WRITE_PICTURE_DOCUMENT DEMO_DOCUMENT   (on an X display)
set -uo pipefail
orvanta=$1 writer=$2 demo=$3
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private_player_env.sh"
. "$(dirname "$0")/../../support/processor_wait.sh"

# N bytes of the number V, least significant first.
le() {
  local i
  for ((i = 0; i < $2; i++)); do printf "\\$(printf %03o $((($1 >> (8 * i)) & 255)))"; done
}
# A BMP of width, height, bits per texel, compression and palette entries
# (each 0x40404040); its texels follow on stdin.
bmp() {
  local texels offset=$((14 + 40 + $5 * 4))
  texels=$(mktemp)
  cat >"$texels"
  local n
  n=$(stat -c %s "$texels")
  printf BM; le $((offset + n)) 4; le 0 4; le $offset 4; le 40 4; le "$1" 4; le "$2" 4; le 1 2; le "$3" 2
  le "$4" 4; le "$n" 4; le 2835 4; le 2835 4; le "$5" 4; le 0 4
  head -c $(($5 * 4)) /dev/zero | tr '\0' '\100'
  cat "$texels"
  rm -f "$texels"
}
# 4096 x 4096 in 4-bit runs whose end comes at once: 120 bytes that would decode to 80 MB.
printf '\000\001' | bmp 4096 4096 4 2 16 >"$work/runs.bmp"
# 2100 x 8, wider than any texture the screen needs.
head -c $((2100 * 3 * 8)) /dev/zero | tr '\0' '\177' | bmp 2100 8 24 0 0 >"$work/wide.bmp"
[ "$(stat -c %s "$work/runs.bmp")" = 120 ] || { echo "FAIL: the RLE picture is not 120 bytes"; exit 1; }
"$writer" "$work/cache/Vexmora/Prismadel/Preview.dat" "$work/runs.bmp" "$work/wide.bmp" ||
  { echo "FAIL: no document written"; exit 1; }

log=$work/stderr.txt
result=$work/cache/Vexmora/Prismadel/Result.log
"$orvanta" /previewW 2>"$log" &
pid=$!
status=0
if ! wait_for_player "first frame drawn" 150 "$processor_budget_start_ms"; then
  echo "FAIL: no first frame; orvanta's output:"; cat "$log"; exit 1
fi
# Pictures load as the scene starts: both are said by the first frame.
refused="pictures: \"$work/runs.bmp\" (BMP, 4096 x 4096) is refused for its size: decoding it would take 80 MB"
shown="pictures: \"$work/wide.bmp\" (BMP, 2100 x 8) is shown at "
grep -qF "$refused" "$result" || { echo "FAIL: Result.log does not name the refused picture"; status=1; }
grep -F "$shown" "$result" | grep -q " for its size$" ||
  { echo "FAIL: Result.log does not name the picture shown smaller"; status=1; }
kill -TERM "$pid"
wait_for_player_end 60 || { echo "FAIL: still running 60 s after it was asked to end"; status=1; }
wait "$pid" || { echo "FAIL: exit code $?"; status=1; }
if [ "$status" -ne 0 ]; then
  echo "--- Result.log:"; cat "$result"; echo "--- orvanta's output:"; cat "$log"
else
  echo "ok: both pictures are named in Result.log with their sizes"
fi
exit $status
