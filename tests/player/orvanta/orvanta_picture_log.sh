#!/usr/bin/env bash
# Pictures refused for their size (one over the size caps), one shown
# smaller for it and two decoded smaller (a 4096 x 4096 BMP of 8 bits, 16 MB,
# and one of 4-bit runs) are named in the preview's
# Result.log and on its standard error with their declared size and why: the
# studio's preview of a document showing them (orvanta /previewW, as the
# studio starts it).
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
# 4096 x 4096 in 4-bit runs whose end comes at once: 120 bytes that would
# decode whole to 80 MB, read as its runs are into 2048 x 2048.
printf '\000\001' | bmp 4096 4096 4 2 16 >"$work/runs.bmp"
# 2100 x 8, wider than any texture the screen needs.
head -c $((2100 * 3 * 8)) /dev/zero | tr '\0' '\177' | bmp 2100 8 24 0 0 >"$work/wide.bmp"
# The header alone of a 30000 x 30000 picture.
bmp 30000 30000 24 0 0 </dev/null >"$work/over.bmp"
# 4096 x 4096 at 8 bits: its texels and their whole decoding would take 80 MB.
head -c $((4096 * 4096)) /dev/zero | bmp 4096 4096 8 0 256 >"$work/honest.bmp"
[ "$(stat -c %s "$work/runs.bmp")" = 120 ] || { echo "FAIL: the RLE picture is not 120 bytes"; exit 1; }
"$writer" "$work/cache/Vexmora/Prismadel/Preview.dat" "$work/runs.bmp" "$work/wide.bmp" "$work/over.bmp" \
  "$work/honest.bmp" ||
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
runs="pictures: \"$work/runs.bmp\" (BMP, 4096 x 4096) is decoded at 2048 x 2048 for its size"
shown="pictures: \"$work/wide.bmp\" (BMP, 2100 x 8) is shown at "
over="pictures: \"$work/over.bmp\" (BMP, 30000 x 30000) is refused for its size: no picture may be over 16384 texels a side or 67108864 texels in all"
decoded="pictures: \"$work/honest.bmp\" (BMP, 4096 x 4096) is decoded at 2048 x 2048 for its size"
for place in "$result" "$log"; do
  grep -qF "$runs" "$place" || { echo "FAIL: $place does not name the picture in runs decoded smaller"; status=1; }
  grep -F "$shown" "$place" | grep -q " for its size$" ||
    { echo "FAIL: $place does not name the picture shown smaller"; status=1; }
  grep -qF "$over" "$place" || { echo "FAIL: $place does not name the picture over the size caps"; status=1; }
  grep -qF "$decoded" "$place" || { echo "FAIL: $place does not name the picture decoded smaller"; status=1; }
done
kill -TERM "$pid"
wait_for_player_end 60 || { echo "FAIL: still running 60 s after it was asked to end"; status=1; }
wait "$pid" || { echo "FAIL: exit code $?"; status=1; }
if [ "$status" -ne 0 ]; then
  echo "--- Result.log:"; cat "$result"; echo "--- orvanta's output:"; cat "$log"
else
  echo "ok: each picture is named in Result.log and on standard error with its size"
fi
exit $status
