#!/usr/bin/env bash
# The player's figures under Xvfb with Mesa's software renderer, from an
# installed release tree (bash scripts/run installs one into build/release/install):
#   1. time from start to the first drawn frame of the demo (median of 5 starts);
#   2. frames per second of the demo full screen at 1280x720 (10 s);
#   3. the screen saver's cost side by side with XScreenSaver's gltext, both
#      inside a 1280x720 host window for 20 s: CPU seconds per second and peak memory;
#   4. movie frames per second at 640x480 (300 frames) against the movie
#      writer's encode-only rate (bench/movie's movie_writer_bench).
#
#   bash bench/orvanta/orvanta_bench.sh [INSTALL_PREFIX] [RELEASE_BUILD]
# gltext comes from the Debian package xscreensaver-gl, needed only here.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=${1:-$root/build/release/install}
build=${2:-$root/build/release}
orvanta=$prefix/bin/orvanta
demo=$prefix/lib/prismadel/Templates/Demos/Test.pmdlit
gltext=/usr/libexec/xscreensaver/gltext
[ -x "$orvanta" ] || { echo "no installed orvanta in $prefix (run bash scripts/run first)"; exit 1; }

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_PLAYER_TRACE=1 \
  PRISMADEL_NO_MESSAGE_BOXES=1
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel"
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"

# Runs "$@" under one Xvfb screen of 1280x720.
# (-noreset: a program started while the server resets, after its last client
# left, would find no display.)
on_screen() { xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "$@"; }
now() { date +%s.%N; }

echo "== 1. time to the first frame (demo, full screen 1280x720)"
cat >"$work/first.sh" <<EOF
for i in 1 2 3 4 5; do
  start=\$(date +%s.%N)
  "$orvanta" "$demo" 2>"$work/first.txt" & pid=\$!
  until grep -q "first frame drawn" "$work/first.txt"; do sleep 0.005; done
  end=\$(date +%s.%N)
  kill -TERM \$pid; wait \$pid
  echo "\$end - \$start" | bc
done
EOF
times=$(on_screen bash "$work/first.sh" | sort -n)
echo "$times" | tr '\n' ' '; echo
echo "median: $(echo "$times" | sed -n 3p) s (goal: under 0.5 s)"

echo "== 2. frames per second of the demo at 1280x720 (10 s)"
cat >"$work/fps.sh" <<EOF
"$orvanta" "$demo" 2>"$work/fps.txt" & pid=\$!
until grep -q "first frame drawn" "$work/fps.txt"; do sleep 0.01; done
sleep 10
kill -TERM \$pid; wait \$pid
EOF
on_screen bash "$work/fps.sh"
frames=$(sed -n 's/.*ended after \([0-9]*\) frames.*/\1/p' "$work/fps.txt")
echo "frames: $frames in about 10 s: $(echo "scale=1; $frames / 10" | bc) fps (goal: at least 30)"

echo "== 3. screen-saver cost beside gltext, 20 s each in a 1280x720 host window"
# Each runs as the daemon would run it: inside a host window (XSCREENSAVER_WINDOW), ended with SIGTERM.
cat >"$work/cost.sh" <<EOF
xmessage -geometry 1280x720+0+0 -name bench-host "host" 2>/dev/null &
host=\$!
sleep 1
win=\$(xdotool search --classname bench-host | head -n 1)
measure() {
  name=\$1; shift
  XSCREENSAVER_WINDOW=\$win /usr/bin/time -f "\$name %U %S %M" -o "$work/\$name.time" "\$@" 2>/dev/null &
  local timer=\$!
  sleep 20
  pkill -TERM -P \$timer 2>/dev/null || true
  wait \$timer
  # A program ended by a signal gets a line of its own before the figures.
  read -r _ user sys peak < <(tail -n 1 "$work/\$name.time")
  echo "\$name: \$(echo "scale=3; (\$user + \$sys) / 20" | bc) CPU s/s, peak \$((peak / 1024)) MiB"
}
measure orvanta "$orvanta" --root
if [ -x "$gltext" ]; then measure gltext "$gltext" --root; else echo "gltext: not installed (apt-get install xscreensaver-gl)"; fi
kill \$host
EOF
on_screen bash "$work/cost.sh"

echo "== 4. movie frames per second at 640x480 (300 frames, no display), plain and supersampled 2x"
reg=$build/tools/prismadel-reg/prismadel-reg
key='HKCU\Software\Vexmora\Prismadel\Settings\Movie'
cp "$demo" "$work/cache/Vexmora/Prismadel/Preview.dat"
"$reg" set "$key" FileName "\"$work/bench.wmv\"" >/dev/null
"$reg" set "$key" SizeWidth dword:00000280 >/dev/null
"$reg" set "$key" SizeHeight dword:000001e0 >/dev/null
"$reg" set "$key" Length dword:0000000a >/dev/null
# Smoothing: the supersampling factor in the second byte (0x200: rendered at 1280x960, scaled down).
for smoothing in 00000000 00000200; do
  "$reg" set "$key" Smoothing dword:$smoothing >/dev/null
  start=$(now)
  env -u DISPLAY "$orvanta" /movie 2>"$work/movie.txt"
  end=$(now)
  first=$(sed -n 's/.*first frame drawn after \([0-9.]*\) s.*/\1/p' "$work/movie.txt")
  echo "movie (smoothing 0x$smoothing): 300 frames in $(echo "$end - $start" | bc) s with start-up:" \
    "$(echo "scale=1; 300 / ($end - $start)" | bc) frames per second;" \
    "from the first frame on: $(echo "scale=1; 299 / ($end - $start - $first)" | bc) frames per second"
done
writer=$build/bench/movie/movie_writer_bench
if [ -x "$writer" ]; then
  ms=$("$writer" --benchmark_filter='BM_MovieWriter/2' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_MovieWriter/ {print $3}')
  [ -n "$ms" ] && echo "writer alone (quality 2, 300 frames): $ms ms: $(echo "scale=1; 300000 / $ms" | bc) frames per second" \
    "(goal: movie at least 0.6 of it)"
fi
