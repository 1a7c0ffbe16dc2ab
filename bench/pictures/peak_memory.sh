#!/usr/bin/env bash
# Peak memory (largest resident set) of the programs showing one large
# picture each: a camera's 24-megapixel progressive JPEG (4:2:0), two drawn
# ones (4:2:0 and 4:4:4) and a 4096 x 4096 BMP of 8 bits, beside a small
# picture for the programs' own figure; with what the graphics layer said of
# each picture. Every run is a first start: its settings, caches (the
# driver's compiled shaders among them) and data folders are new.
#   1. render-scene drawing the document at the screen's size;
#   2. orvanta playing it full screen on an Xvfb screen of that size until
#      its first frame is drawn and 2 s more;
#   3. halvestra opening it on such a screen until it has said what it made
#      of the picture (or 30 s) and 3 s more.
# Goal: each run under 200 MB. With --all, the large honest files of every
# format too (write_large_pictures --all: BMP, BMP in runs, TGA, PNG,
# interlaced PNG, GIF; about 650 MB of files).
#
#   bash bench/pictures/peak_memory.sh RELEASE_BUILD WRITE_LARGE_PICTURES [--all]
#        [--screen WxH] [--limit MB]
# RELEASE_BUILD holds tools/render-scene/render-scene, player/orvanta/orvanta
# and studio/shell/app/halvestra (scripts/run builds one in build/release);
# WRITE_LARGE_PICTURES is built in the sanitizer tree
# (build/asan/bench/pictures/write_large_pictures). --screen: the screen's
# size, 1280x800 unless given. --limit: fails (status 1) naming each run whose
# peak reached MB, each player run that drew no frame and each program missing
# from the build (scripts/test holds the programs to 200 MB this way).
set -uo pipefail
build=${1:?release build folder} writer=${2:?write_large_pictures}
shift 2
all="" screen=1280x800 limit=""
while [ $# -gt 0 ]; do
  case $1 in
    --all) all=--all ;;
    --screen) screen=${2:?--screen WxH}; shift ;;
    --limit) limit=${2:?--limit MB}; shift ;;
    *) echo "peak_memory: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[[ $screen =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "peak_memory: --screen takes WxH, not $screen" >&2; exit 2; }
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
render=$build/tools/render-scene/render-scene
orvanta=$build/player/orvanta/orvanta
studio=$build/studio/shell/app/halvestra
[ -x "$render" ] && [ -x "$orvanta" ] || { echo "no render-scene or orvanta in $build"; exit 1; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_PLAYER_TRACE=1 \
  PRISMADEL_NO_MESSAGE_BOXES=1
mkdir -p "$work/pictures"
"$writer" "$work/pictures" $all || exit 1
pictures="small.bmp camera.jpg photo.jpg full.jpg honest.bmp"
[ "$all" = --all ] && pictures="$pictures bmp24.bmp big24.bmp runs.bmp bigruns.bmp raw.tga runs.tga noisy.png
  interlaced.png gif.gif biggif.gif"

# Each run starts with nothing a run before it left.
fresh() {
  rm -rf "$work/registry" "$work/config" "$work/cache" "$work/data" "$work/common"
  mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel"
}
over=()
# Prints a run's peak (kB in file $2) and holds it to the limit.
report() {
  local run=$1 kb
  kb=$(cat "$2" 2>/dev/null)
  if [ -z "$kb" ]; then
    echo "$run: no figure"
    over+=("$run: no figure")
    return
  fi
  echo "$run: $((kb / 1024)) MB"
  if [ -n "$limit" ] && [ "$kb" -ge $((limit * 1024)) ]; then over+=("$run: $((kb / 1024)) MB"); fi
}
said() { grep -o 'pictures: .*' "$1" | sed 's/^/    /'; }

echo "== 1. render-scene at ${width}x$height (/usr/bin/time -v)"
for picture in $pictures; do
  doc=$work/pictures/$picture.pmdli
  fresh
  /usr/bin/time -f %M -o "$work/time.txt" "$render" --width "$width" --height "$height" "$doc" "$work/out.png" \
    >"$work/out.txt" 2>&1 || over+=("render-scene $picture: failed")
  report "render-scene $picture" "$work/time.txt"
  said "$work/out.txt"
done

# Runs PROGRAM on DOC on a screen of its own until its output says READY
# (a grep pattern; waiting at most TICKS tenths of a second), then SETTLE
# seconds more, and writes its peak into $work/peak.txt: the kernel's
# high-water mark of its resident set, read just before it is asked to end.
# Its output goes to $work/out.txt.
peak_once_shown() {
  local program=$1 doc=$2 ready=$3 ticks=$4 settle=$5
  rm -f "$work/peak.txt"
  cat >"$work/run.sh" <<SCRIPT
"$program" "$doc" >"$work/out.txt" 2>&1 & pid=\$!
for i in \$(seq $ticks); do grep -q "$ready" "$work/out.txt" && break; sleep 0.1; done
sleep $settle
sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' /proc/\$pid/status >"$work/peak.txt"
kill -TERM \$pid; wait \$pid
SCRIPT
  xvfb-run -a -s "-screen 0 ${width}x${height}x24 -noreset" bash "$work/run.sh"
}

echo "== 2. orvanta full screen at ${width}x$height"
for picture in $pictures; do
  doc=$work/pictures/$picture.pmdli
  fresh
  peak_once_shown "$orvanta" "$doc" "first frame drawn" 600 2
  if ! grep -q "first frame drawn" "$work/out.txt"; then
    echo "orvanta $picture: no first frame"
    over+=("orvanta $picture: no first frame")
  fi
  report "orvanta $picture" "$work/peak.txt"
  said "$work/out.txt"
done

if [ -x "$studio" ]; then
  echo "== 3. halvestra at ${width}x$height"
  for picture in $pictures; do
    doc=$work/pictures/$picture.pmdli
    fresh
    peak_once_shown "$studio" "$doc" "pictures: \\|first frame drawn" 300 3
    report "halvestra $picture" "$work/peak.txt"
    said "$work/out.txt"
  done
else
  echo "no halvestra in $build"
  over+=("halvestra: not built")
fi

[ -n "$limit" ] || exit 0
if [ ${#over[@]} -gt 0 ]; then
  echo "peak_memory: runs at or above $limit MB, or without a figure:" >&2
  printf '  %s\n' "${over[@]}" >&2
  exit 1
fi
echo "peak_memory: every run under $limit MB"
