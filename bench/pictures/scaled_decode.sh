#!/usr/bin/env bash
# Processor time (user + system) of decoding a camera's photo to the size it
# is shown at: 6000 x 4000 in one scan and progressive (4:2:0, 9 to 13 MB of
# texture and grain), shown at 2000 x 1334 (the texture of a screen of up to
# 2048 texels across). Ours (decode_picture: the graphics layer's decoding of
# the mapped file, measured in its process, the program's start left out)
# against libjpeg-turbo's own scaled decoding of the same file to the same
# scale (djpeg -scale M/8, M/8 the nearest at or above the shown size, its
# whole process: its start is a few milliseconds), each run a fresh process,
# RUNS times in turn:
#   cold  the file's pages dropped from the page cache before each run;
#   warm  the file read just before.
# Then how far our picture lies from an independent resize of the same file
# (ffmpeg's area scaling of its own decoding): the mean difference of the
# levels, and the largest. Goal: ours within 1.25x djpeg's time; within 2.5
# levels mean of the independent resize.
#
#   bash bench/pictures/scaled_decode.sh BUILD [RUNS]
# BUILD is a release tree with the benchmarks (cmake -DCMAKE_BUILD_TYPE=Release,
# then cmake --build BUILD --target decode_picture write_large_pictures).
# Needs djpeg (libjpeg-turbo-progs), ffmpeg and python3.
set -uo pipefail
build=${1:?release build folder} runs=${2:-9}
decode=$build/bench/pictures/decode_picture writer=$build/bench/pictures/write_large_pictures
[ -x "$decode" ] && [ -x "$writer" ] || { echo "no decode_picture or write_large_pictures in $build"; exit 1; }
for tool in djpeg ffmpeg python3; do command -v $tool >/dev/null || { echo "no $tool"; exit 1; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" --photos "$work" || exit 1

# The processor time of one run of a command, in milliseconds, its output dropped.
cat >"$work/cpu.py" <<'PY'
import os, sys
pid = os.fork()
if pid == 0:
    fd = os.open(os.devnull, os.O_WRONLY)
    os.dup2(fd, 1)
    os.execvp(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(pid, 0)
if status != 0:
    sys.exit("failed: " + " ".join(sys.argv[1:]))
print("%.1f" % ((usage.ru_utime + usage.ru_stime) * 1000))
PY
cpu() { python3 "$work/cpu.py" "$@"; }
# Drops a file's pages from the page cache (those of a file no process writes).
cold() { dd if="$1" iflag=nocache count=0 status=none; }
warm() { cat "$1" >/dev/null; }
# min / median / max of numbers, one a line.
spread() { sort -n | awk '{v[NR]=$1} END {printf "%.0f / %.0f / %.0f", v[1], v[int((NR+1)/2)], v[NR]}'; }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

for photo in baseline progressive; do
  file=$work/$photo.jpg
  read -r width height < <(python3 -c "
import struct, sys
d = open(sys.argv[1], 'rb').read(); i = 2
while d[i + 1] not in (0xC0, 0xC1, 0xC2): i += 2 + struct.unpack('>H', d[i + 2:i + 4])[0]
h, w = struct.unpack('>HH', d[i + 5:i + 9]); print(w, h)" "$file")
  # The shown size and the decoder's scale: the whole factor bringing the
  # longer side to 2048 or below, the smallest eighths at or above 1/factor.
  side=$((width > height ? width : height))
  factor=$(((side + 2047) / 2048))
  eighths=$(((8 + factor - 1) / factor))
  shownW=$(((width + factor - 1) / factor)) shownH=$(((height + factor - 1) / factor))
  echo "== $photo.jpg: $width x $height, $(($(stat -c %s "$file") / 1000)) kB, shown at $shownW x $shownH;" \
       "djpeg -scale $eighths/8"
  for state in cold warm; do
    : >"$work/ours" ; : >"$work/djpeg"
    for _ in $(seq "$runs"); do
      $state "$file"; "$decode" "$file" >>"$work/ours" 2>/dev/null || exit 1
      $state "$file"; cpu djpeg -scale "$eighths/8" -outfile /dev/null "$file" >>"$work/djpeg" || exit 1
    done
    ratio=$(echo "$(median <"$work/ours") $(median <"$work/djpeg")" | awk '{printf "%.2f", $1 / $2}')
    echo "  $state: ours $(spread <"$work/ours") ms, djpeg $(spread <"$work/djpeg") ms (min / median / max);" \
         "medians ${ratio}x"
  done
  # Ours against ffmpeg's own decoding of the file, area-scaled to the shown size.
  "$decode" "$file" "$work/ours.ppm" >/dev/null 2>&1 || exit 1
  ffmpeg -v error -y -i "$file" -vf "scale=$shownW:$shownH:flags=area" -f image2 -vcodec ppm "$work/theirs.ppm" ||
    exit 1
  python3 - "$work/ours.ppm" "$work/theirs.ppm" <<'PY'
import sys
def ppm(path):
    d = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:
        while d[at:at + 1].isspace(): at += 1
        end = at
        while not d[end:end + 1].isspace(): end += 1
        fields.append(d[at:end]); at = end
    return int(fields[1]), int(fields[2]), d[at + 1:]
(w1, h1, a), (w2, h2, b) = ppm(sys.argv[1]), ppm(sys.argv[2])
if (w1, h1) != (w2, h2): sys.exit("sizes differ: %dx%d and %dx%d" % (w1, h1, w2, h2))
diffs = [abs(x - y) for x, y in zip(a, b)]
print("  against ffmpeg's area resize: %.2f levels mean, %d at most" % (sum(diffs) / len(diffs), max(diffs)))
PY
done
