#!/usr/bin/env bash
# Peak memory (largest resident set) of the programs showing
# one large picture each: a 24-megapixel progressive JPEG (4:2:0 and 4:4:4)
# and a 4096 x 4096 BMP of 8 bits, beside a small picture for the programs'
# own figure; with what the graphics layer said of each picture.
#   1. render-scene drawing the document at 1280x720;
#   2. orvanta playing it full screen on a 1280x720 Xvfb screen until its
#      first frame is drawn and 2 s more.
#
#   3. halvestra opening it on a 1280x720 Xvfb screen until it has said what
#      it made of the picture (or 30 s) and 3 s more.
# Goal: each run under 200 MB. With --all, the large honest files of every
# format too (write_large_pictures --all: BMP, BMP in runs, TGA, PNG,
# interlaced PNG, GIF; about 650 MB of files).
#
#   bash bench/pictures/peak_memory.sh RELEASE_BUILD WRITE_LARGE_PICTURES [--all]
# RELEASE_BUILD holds tools/render-scene/render-scene and player/orvanta/orvanta
# (scripts/run builds one in build/release); WRITE_LARGE_PICTURES is built in
# the sanitizer tree (build/asan/bench/pictures/write_large_pictures).
set -uo pipefail
build=${1:?release build folder} writer=${2:?write_large_pictures} all=${3:-}
render=$build/tools/render-scene/render-scene
orvanta=$build/player/orvanta/orvanta
studio=$build/studio/shell/app/halvestra
[ -x "$render" ] && [ -x "$orvanta" ] || { echo "no render-scene or orvanta in $build"; exit 1; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_PLAYER_TRACE=1 \
  PRISMADEL_NO_MESSAGE_BOXES=1
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel" "$work/pictures"
"$writer" "$work/pictures" $all || exit 1
pictures="small.bmp photo.jpg full.jpg honest.bmp"
[ "$all" = --all ] && pictures="$pictures bmp24.bmp big24.bmp runs.bmp bigruns.bmp raw.tga runs.tga noisy.png
  interlaced.png gif.gif biggif.gif"

peak() { sed -n 's/.*Maximum resident set size (kbytes): \([0-9]*\).*/\1/p' "$1"; }
said() { grep -o 'pictures: .*' "$1" | sed 's/^/    /'; }

echo "== 1. render-scene at 1280x720 (/usr/bin/time -v)"
for picture in $pictures; do
  doc=$work/pictures/$picture.pmdli
  /usr/bin/time -v -o "$work/time.txt" "$render" --width 1280 --height 720 "$doc" "$work/out.png" \
    >"$work/out.txt" 2>&1
  echo "$picture: $(($(peak "$work/time.txt") / 1024)) MB"
  said "$work/out.txt"
done

echo "== 2. orvanta full screen at 1280x720"
for picture in $pictures; do
  doc=$work/pictures/$picture.pmdli
  # The peak is the kernel's high-water mark of the player's resident set,
  # read just before it is asked to end.
  cat >"$work/play.sh" <<SCRIPT
"$orvanta" "$doc" 2>"$work/out.txt" & pid=\$!
for i in \$(seq 600); do grep -q "first frame drawn" "$work/out.txt" && break; sleep 0.1; done
sleep 2
sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' /proc/\$pid/status >"$work/peak.txt"
kill -TERM \$pid; wait \$pid
SCRIPT
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" bash "$work/play.sh"
  grep -q "first frame drawn" "$work/out.txt" || echo "$picture: no first frame"
  echo "$picture: $(($(cat "$work/peak.txt") / 1024)) MB"
  said "$work/out.txt"
done

[ -x "$studio" ] || exit 0
echo "== 3. halvestra at 1280x720"
for picture in $pictures; do
  doc=$work/pictures/$picture.pmdli
  cat >"$work/open.sh" <<SCRIPT
"$studio" "$doc" >"$work/out.txt" 2>&1 & pid=\$!
for i in \$(seq 300); do grep -q "pictures: \\|first frame drawn" "$work/out.txt" && break; sleep 0.1; done
sleep 3
sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' /proc/\$pid/status >"$work/peak.txt"
kill -TERM \$pid; wait \$pid
SCRIPT
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" bash "$work/open.sh"
  echo "$picture: $(($(cat "$work/peak.txt") / 1024)) MB"
  said "$work/out.txt"
done
