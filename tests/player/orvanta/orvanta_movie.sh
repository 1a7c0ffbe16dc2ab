#!/usr/bin/env bash
# A movie of the demo document from start to end: the job is written to the
# settings store as the studio leaves it, `orvanta /movie` renders it, and
# FFmpeg checks the file's codec, size and frame count, and that its pictures
# move from each frame to the next as the demo's motions do.
#   orvanta_movie.sh ORVANTA PRISMADEL_REG DEMO_DOCUMENT [display|headless|bad-folder|bad-module] [SMOOTHING]
# bad-folder: the movie's folder does not exist; the run must say so, fail and write nothing.
# bad-module: the player's movie module is missing or damaged (the caller sees
# to that); the run must name the module, fail without crashing and write nothing.
set -uo pipefail
orvanta=$1 reg=$2 demo=$3 where=${4:-headless} smoothing=${5:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_PLAYER_TRACE=1 \
  PRISMADEL_NO_MESSAGE_BOXES=1
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel"
cp "$demo" "$work/cache/Vexmora/Prismadel/Preview.dat"
movie=$work/out/demo.wmv
[ "$where" = bad-folder ] && movie=$work/missing/demo.wmv
mkdir -p "$work/out"

key='HKCU\Software\Vexmora\Prismadel\Settings\Movie'
"$reg" set "$key" FileName "\"$movie\"" >/dev/null
"$reg" set "$key" SizeWidth dword:00000140 >/dev/null   # 320
"$reg" set "$key" SizeHeight dword:000000f0 >/dev/null  # 240
"$reg" set "$key" Length dword:00000002 >/dev/null      # 2 s at the default 30 frames per second
"$reg" set "$key" Smoothing "dword:$(printf %08x "$smoothing")" >/dev/null

fail() { echo "FAIL: $*"; echo "--- orvanta's output:"; cat "$work/stderr.txt"; exit 1; }
# The largest change of a pixel's brightness (0-255) below which a frame counts
# as the one before it shown again: a still picture comes back unchanged (0),
# the demo's slowest frames change by 6 or more once smoothed and scaled down.
still_below=4
# The movie renders at idle priority: on a machine whose processors are all
# held by other processes it may get next to none, and the run gives up (77)
# rather than fail once it has written frames; a movie that hangs, or spins
# without writing frames however little processor time it gets, fails.
run=$(dirname "$0")/../../support/run_or_give_up.sh
if [ "$where" = headless ] || [ "$where" = bad-folder ] || [ "$where" = bad-module ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY bash "$run" --progress "$(dirname "$movie")" 180 "$orvanta" /movie \
    2>"$work/stderr.txt"
else
  bash "$run" --progress "$(dirname "$movie")" 180 "$orvanta" /movie 2>"$work/stderr.txt"
fi
code=$?
[ "$code" -eq 77 ] && exit 77
if [ "$where" = bad-folder ]; then
  [ "$code" -ne 0 ] || fail "a movie that cannot be written ended with exit code 0"
  grep -q "There was a problem creating the movie file:" "$work/stderr.txt" || fail "no message about the movie file"
  [ -e "$work/missing" ] && fail "something was written for the movie"
  echo "ok: the missing folder is reported"
  exit 0
fi
if [ "$where" = bad-module ]; then
  [ "$code" -ne 0 ] && [ "$code" -lt 128 ] || fail "a movie without its module ended with exit code $code"
  grep -q "There was a problem creating the movie file:" "$work/stderr.txt" || fail "no message about the movie file"
  grep -q "The movie module .*libprismadel-movie.so" "$work/stderr.txt" || fail "the message does not name the module"
  [ -z "$(ls -A "$work/out")" ] || fail "something was written for the movie"
  echo "ok: the movie module's problem is reported"
  exit 0
fi
[ -n "${ORVANTA_KEEP_LOG:-}" ] && cp "$work/cache/Vexmora/Prismadel/Result.log" "$ORVANTA_KEEP_LOG" 2>/dev/null
[ "$code" -eq 0 ] || fail "exit code $code"
grep -q "Movie file creation has completed." "$work/stderr.txt" || fail "no completion message"
[ -s "$movie" ] || fail "no movie file"
probe=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 "$movie")
[ "$probe" = "wmv2,320,240,60" ] || fail "the movie is '$probe', not 'wmv2,320,240,60'"
# The demo moves all through the movie's two seconds (the star circles, the
# ring turns, the ball and the title slide in), so every frame differs from
# the one before it by some levels of a pixel's brightness at least, where a
# still picture comes back unchanged. A player that stops drawing, or whose
# clock stops, repeats its picture.
changes=$(ffmpeg -v error -i "$movie" -vf \
  "tblend=all_mode=difference,signalstats,metadata=print:key=lavfi.signalstats.YMAX:file=/dev/stdout" -f null - |
  sed -n 's/.*YMAX=\([0-9]*\).*/\1/p' | tr '\n' ' ')
still=$(awk -v min="$still_below" '{for (i = 1; i <= NF; i++) if ($i < min) printf "%d ", i + 1}' <<<"$changes")
[ "$(wc -w <<<"$changes")" -eq 59 ] || fail "the frames' changes could not be read: '$changes'"
[ -z "$still" ] || fail "frames $still show the picture before them again (largest changes: $changes)"
echo "ok: $probe ($where, smoothing $smoothing)"
