#!/usr/bin/env bash
# Checks the first-pixel probe of saver_bench.sh against an independent one:
# each start is timed by both at once, first_pixel.c reading the Xvfb
# server's framebuffer file (-fbdir) and screen_pixel.c asking the server for
# the area's pixels (XGetImage over a connection of its own, every pixel).
# Both count from the same exec; the two readings of a start should lie within
# 10% of each other (and within a few milliseconds: the spacing of the reads).
# Programs: the player (default 4x multisampling) full screen and in a host
# window, glxgears full screen and XScreenSaver's gears in the host window,
# ROUNDS (5) starts each, pinned to CPUS ("0,1") at nice 10 as in saver_bench.
#
#   bash bench/orvanta/first_pixel_check.sh [ORVANTA] [DEMO]
# Needs what saver_bench.sh needs; not run in CI.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/release
orvanta=${1:-$build/player/orvanta/orvanta}
demo=${2:-$build/Templates/Demos/Test.pmdlit}
hacks=/usr/libexec/xscreensaver
for f in "$orvanta" "$hacks/gears" /usr/bin/glxgears; do
  [ -x "$f" ] || { echo "missing $f (build the release tree; apt-get install xscreensaver-gl mesa-utils)"; exit 1; }
done
[ -f "$demo" ] || { echo "no demo document $demo"; exit 1; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
cc -O2 -o "$work/first_pixel" "$root/bench/orvanta/first_pixel.c" -lX11 -lXfixes || exit 1
cc -O2 -o "$work/screen_pixel" "$root/bench/orvanta/screen_pixel.c" -lX11 -lXfixes || exit 1
mkdir -p "$work/fb" "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel"
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_NO_MESSAGE_BOXES=1 \
  MESA_SHADER_CACHE_DIR=$work/shaders BENCH_WORK=$work BENCH_ORVANTA=$(realpath "$orvanta") \
  BENCH_DEMO=$(realpath "$demo") BENCH_HACKS=$hacks BENCH_CPUS=${CPUS:-0,1} BENCH_ROUNDS=${ROUNDS:-5}

cat >"$work/run.sh" <<'RUN'
set -uo pipefail
work=$BENCH_WORK cpus=$BENCH_CPUS
export PATH=$BENCH_HACKS:$PATH
# One start read by both probes: a name, the place (full or host), the command.
both() {
  local name=$1 place=$2; shift 2
  local host=- ready=$work/ready
  [ "$place" = host ] && host=host
  rm -f "$ready"
  "$work/screen_pixel" 0 0 1280 720 "$ready" >"$work/screen.out" &
  local reader=$!
  for _ in $(seq 1 400); do [ -e "$ready" ] && break; sleep 0.005; done
  local fb
  fb=$(FIRST_PIXEL_LINGER_MS=500 "$work/first_pixel" "$work/fb/Xvfb_screen0" 0 0 1280 720 "$host" nice -n 10 taskset -c "$cpus" "$@" 2>/dev/null)
  local fbStatus=$?
  wait "$reader"
  local readerStatus=$?
  if [ $fbStatus -ne 0 ] || [ $readerStatus -ne 0 ]; then
    echo "$name ($place): no pixel seen by one of the probes (run left out)"
    return
  fi
  read -r wall _ start <<<"$fb"
  read -r at reads <<<"$(cat "$work/screen.out")"
  echo "$name $place $wall $(echo "$at - $start" | bc -l) $reads" >>"$work/both.txt"
}
unset XSCREENSAVER_WINDOW
# The first start of each program fills the shader cache; it is not counted.
both warmup full "$BENCH_ORVANTA" "$BENCH_DEMO"; both warmup full glxgears -fullscreen
both warmup host "$BENCH_ORVANTA" --root; both warmup host "$BENCH_HACKS/gears" --root
grep -v '^warmup' "$work/both.txt" >"$work/kept.txt" 2>/dev/null; mv "$work/kept.txt" "$work/both.txt"
for _ in $(seq 1 "$BENCH_ROUNDS"); do
  both player-4x full "$BENCH_ORVANTA" "$BENCH_DEMO"
  both glxgears full glxgears -fullscreen
  both player-4x host "$BENCH_ORVANTA" --root
  both gears host "$BENCH_HACKS/gears" --root
done
awk '
  BEGIN { printf "%-10s %-5s %12s %14s %8s %6s\n", "program", "place", "fbdir s", "XGetImage s", "diff", "reads" }
  {
    d = ($4 - $3) / $3 * 100
    printf "%-10s %-5s %12.4f %14.4f %7.1f%% %6d\n", $1, $2, $3, $4, d, $5
    a = d < 0 ? -d : d
    if (a > worst) worst = a
    ms = ($4 - $3) * 1000
    if ((ms < 0 ? -ms : ms) > worstMs) worstMs = ms < 0 ? -ms : ms
    n++
  }
  END {
    printf "%d starts: the probes differ by at most %.1f%% (%.1f ms); %s\n", n, worst, worstMs,
           (n > 0 && worst <= 10) ? "within 10%" : "NOT within 10%"
  }' "$work/both.txt"
RUN
# As in saver_bench.sh: -noreset keeps the server between clients, -fbdir
# makes its screen a file, -br gives a black root.
xvfb-run -a -s "-screen 0 1280x720x24 -noreset -br -fbdir $work/fb" bash "$work/run.sh"
