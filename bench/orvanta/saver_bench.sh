#!/usr/bin/env bash
# The screen saver's cost and the player's start-up side by side with the
# anchor programs, under Xvfb with Mesa's software renderer, interleaved so
# that a shared, noisy machine weighs on each program alike:
#   1. inside a 1280x720 host window (as the screen-saver daemon runs its
#      display modes), each for SECONDS_EACH (20) seconds, pinned to the same
#      two cores (CPUS, "0,1"): the player with 4x multisampling (its default)
#      and without, XScreenSaver's gltext and glslideshow. Figures: CPU seconds
#      per second and per frame (user + system of every thread, read from /proc
#      before the end), frames per second, peak memory (VmHWM) and the
#      scheduling classes of the threads;
#   2. start to the first frame on screen: the first pixel of the program's
#      window that is not black, read from the X server's own screen (Xvfb
#      -fbdir, a black root) by a small program that polls it every 0.5 ms, so
#      every program is timed to the same event. Full screen at 1280x720 (the
#      player playing a file against glxgears -fullscreen) and in a 1280x720
#      host window (the player and XScreenSaver's gears as the daemon runs
#      them), with a warm shader cache and a cold one (empty at each start);
#      the player with 4x multisampling and without; ROUNDS (5) starts each on
#      the same cores: wall time and CPU time spent by then. The probe
#      (first_pixel.c) agrees with an independent reading of the screen
#      through XGetImage: first_pixel_check.sh.
# Every program runs as the screen-saver daemon runs its display modes: with
# the daemon's display-mode folder on PATH (gltext looks for helpers there and
# draws a long "not found" text without it) and at its nice level (10).
# Goals: the player's CPU per frame at most gltext's, no thread of it above
# idle priority, peak memory at most 1.3 times gltext's, and the first frame
# within 1.5 times glxgears' time, wall and CPU.
#
#   bash bench/orvanta/saver_bench.sh [ORVANTA] [DEMO] [PRISMADEL_REG]
# Defaults come from the release build tree (build/release). Needs
# xscreensaver-gl, mesa-utils, x11-utils, xdotool, a C compiler and libx11-dev
# and libxfixes-dev (a small counter of presented frames loaded into the anchor
# programs, and the first-pixel probe); not run in CI.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/release
orvanta=${1:-$build/player/orvanta/orvanta}
demo=${2:-$build/Templates/Demos/Test.pmdlit}
reg=${3:-$build/tools/prismadel-reg/prismadel-reg}
hacks=/usr/libexec/xscreensaver
for f in "$orvanta" "$reg" "$hacks/gltext" "$hacks/glslideshow" /usr/bin/glxgears; do
  [ -x "$f" ] || { echo "missing $f (build the release tree; apt-get install xscreensaver-gl mesa-utils)"; exit 1; }
done
[ -f "$demo" ] || { echo "no demo document $demo"; exit 1; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

# Counts the frames a program presents (GLX or EGL) and says when
# the first one goes (the player says both in its own trace).
cat >"$work/swaps.c" <<'SWAPS'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
typedef void (*swap_fn)(void*, unsigned long);
static void count(void) {
  static long frames;
  static int fd = -2;
  if (fd == -2) {
    const char* path = getenv("SWAP_COUNT_FILE");
    fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
  }
  if (++frames == 1) fprintf(stderr, "first frame drawn\n");
  if (fd >= 0 && pwrite(fd, &frames, sizeof frames, 0) < 0) fd = -1;
}
void glXSwapBuffers(void* display, unsigned long drawable) {
  static swap_fn real;
  if (!real) real = (swap_fn)dlsym(RTLD_NEXT, "glXSwapBuffers");
  count();
  real(display, drawable);
}
// XScreenSaver's GL display modes present through EGL.
typedef unsigned (*egl_swap_fn)(void*, void*);
unsigned eglSwapBuffers(void* display, void* surface) {
  static egl_swap_fn real;
  if (!real) real = (egl_swap_fn)dlsym(RTLD_NEXT, "eglSwapBuffers");
  count();
  return real(display, surface);
}
SWAPS
cc -shared -fPIC -O2 -o "$work/swaps.so" "$work/swaps.c" -ldl || exit 1
cc -O2 -o "$work/first_pixel" "$root/bench/orvanta/first_pixel.c" -lX11 -lXfixes || exit 1
mkdir -p "$work/fb"

export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_NO_MESSAGE_BOXES=1 \
  BENCH_WORK=$work BENCH_ORVANTA=$(realpath "$orvanta") BENCH_DEMO=$(realpath "$demo") BENCH_REG=$(realpath "$reg") \
  BENCH_HACKS=$hacks BENCH_SECONDS=${SECONDS_EACH:-20} BENCH_CPUS=${CPUS:-0,1} BENCH_ROUNDS=${ROUNDS:-5} \
  BENCH_COST_ROUNDS=${COST_ROUNDS:-2}
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel"
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"

# What runs on the virtual display.
cat >"$work/run.sh" <<'RUN'
set -uo pipefail
work=$BENCH_WORK orvanta=$BENCH_ORVANTA demo=$BENCH_DEMO reg=$BENCH_REG hacks=$BENCH_HACKS
seconds=$BENCH_SECONDS cpus=$BENCH_CPUS
export PATH=$hacks:$PATH
ticks=$(getconf CLK_TCK)
# CPU seconds of every thread of a process so far.
cpu_of() { awk -v t="$ticks" '{sub(/.*\) /, ""); printf "%.3f", ($12 + $13) / t}' "/proc/$1/stat"; }
samples() {
  for n in W FS; do
    "$reg" set 'HKCU\Software\Vexmora\Prismadel\Settings\ScreenSaver' QualityMultiSampleType$n dword:$1 >/dev/null
  done
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# COST_ROUNDS=0 measures the start-up alone.
if [ "$BENCH_COST_ROUNDS" -gt 0 ]; then
echo "== 1. screen-saver cost in a 1280x720 host window, $seconds s each, pinned to CPUs $cpus"
xmessage -geometry 1280x720+0+0 -name bench-host host 2>/dev/null &
host=$!
win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --classname bench-host 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no host window"; exit 1; }
# One run: a name, then the command; adds name, CPU s, frames, peak KiB and thread classes to cost.txt.
measure() {
  local name=$1; shift
  rm -f "$work/swaps"
  XSCREENSAVER_WINDOW=$win PRISMADEL_PLAYER_TRACE=1 SWAP_COUNT_FILE=$work/swaps LD_PRELOAD=$work/swaps.so \
    taskset -c "$cpus" "$@" --root 2>"$work/$name.err" >/dev/null &
  local pid=$!
  sleep "$seconds"
  local classes cpu peak frames
  classes=$(ps -L -o cls= -p "$pid" | sort | uniq -c | awk '{printf "%s%s:%d", (NR > 1 ? "," : ""), $2, $1}')
  cpu=$(cpu_of "$pid")
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  frames=$(od -An -t d8 "$work/swaps" 2>/dev/null | tr -d ' ')
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null
  [ -n "$frames" ] || frames=$(sed -n 's/.*ended after \([0-9]*\) frames.*/\1/p' "$work/$name.err")
  echo "$name $cpu ${frames:-0} $peak $classes" >>"$work/cost.txt"
}
for _ in $(seq 1 "$BENCH_COST_ROUNDS"); do
  samples 00000004
  measure orvanta-4x "$orvanta"
  measure gltext "$hacks/gltext"
  samples 00000000
  measure orvanta-1x "$orvanta"
  measure glslideshow "$hacks/glslideshow"
done
kill "$host"
awk -v s="$seconds" '
  { cpu[$1] += $2; fr[$1] += $3; if ($4 > peak[$1]) peak[$1] = $4; n[$1]++; classes[$1] = $5 }
  END {
    printf "%-12s %8s %9s %13s %9s  %s\n", "program", "CPU s/s", "frames/s", "CPU ms/frame", "peak MiB", "thread classes (last run)"
    split("orvanta-4x orvanta-1x gltext glslideshow", names, " ")
    for (i = 1; i <= 4; ++i) {
      p = names[i]
      per[p] = fr[p] ? 1000 * cpu[p] / fr[p] : 0
      printf "%-12s %8.3f %9.1f %13.1f %9.1f  %s\n", p, cpu[p] / (n[p] * s), fr[p] / (n[p] * s), per[p], peak[p] / 1024, classes[p]
    }
    printf "goal, CPU per frame at most gltext'"'"'s (%.1f ms): player 4x %.1f ms, 1x %.1f ms\n", per["gltext"], per["orvanta-4x"], per["orvanta-1x"]
    printf "goal, peak memory at most 1.3x gltext'"'"'s: player 4x %.2fx, 1x %.2fx\n", peak["orvanta-4x"] / peak["gltext"], peak["orvanta-1x"] / peak["gltext"]
    printf "goal, no thread of the player above idle priority: 4x %s, 1x %s\n", classes["orvanta-4x"], classes["orvanta-1x"]
  }' "$work/cost.txt"

fi

echo "== 2. start to the first pixel on screen, 1280x720, $BENCH_ROUNDS starts each, interleaved, nice 10"
# One start: a name, the cache (warm or cold), the place (full or host), then the command.
first() {
  local name=$1 cache=$2 place=$3; shift 3
  local dir=$work/shaders-warm
  if [ "$cache" = cold ]; then
    dir=$work/shaders-cold
    rm -rf "$dir"
  fi
  local host=-
  [ "$place" = host ] && host=host
  local took
  if took=$(MESA_SHADER_CACHE_DIR=$dir "$work/first_pixel" "$work/fb/Xvfb_screen0" 0 0 1280 720 "$host" \
      nice -n 10 taskset -c "$cpus" "$@" 2>/dev/null); then
    echo "$name $cache $place $took" >>"$work/first.txt"
  else
    echo "$name ($cache, $place): no pixel within 60 s (run left out)"
  fi
}
unset XSCREENSAVER_WINDOW
for place in full host; do
  for cache in warm cold; do
    for _ in $(seq 1 "$BENCH_ROUNDS"); do
      for q in 4x 1x; do
        [ $q = 4x ] && samples 00000004 || samples 00000000
        if [ $place = full ]; then
          [ "$cache" = warm ] && [ ! -e "$work/warmed-$q" ] && first warmup warm full "$orvanta" "$demo" && touch "$work/warmed-$q"
          first orvanta-$q $cache $place "$orvanta" "$demo"
        else
          first orvanta-$q $cache $place "$orvanta" --root
        fi
      done
      if [ $place = full ]; then
        [ "$cache" = warm ] && [ ! -e "$work/warmed-glxgears" ] && first warmup warm full glxgears -fullscreen && touch "$work/warmed-glxgears"
        first peer $cache $place glxgears -fullscreen
      else
        [ "$cache" = warm ] && [ ! -e "$work/warmed-gears" ] && first warmup warm host "$hacks/gears" --root && touch "$work/warmed-gears"
        first peer $cache $place "$hacks/gears" --root
      fi
    done
  done
done
for place in full host; do
  peer=glxgears
  [ $place = host ] && peer=gears
  for cache in warm cold; do
    pick() { awk -v p="$1" -v c=$cache -v w=$place -v f="$2" '$1 == p && $2 == c && $3 == w {print $f}' "$work/first.txt" | median; }
    pw=$(pick peer 4) pc=$(pick peer 5)
    line="$place screen, $cache cache: $peer ${pw}s wall ${pc}s CPU"
    for q in 4x 1x; do
      w=$(pick orvanta-$q 4) c=$(pick orvanta-$q 5)
      line="$line; player $q ${w}s ($(echo "scale=2; $w / $pw" | bc)x) wall ${c}s ($(echo "scale=2; $c / $pc" | bc)x) CPU"
    done
    echo "$line"
  done
done
echo "goal: the player's first pixel within 1.5x its peer's with a warm cache at the default 4x (medians above)"
RUN
# -noreset: the server would otherwise reset whenever its last client leaves,
# and a program started during the reset finds no display (its run was lost).
# -fbdir: the screen is a file the first-pixel probe reads; -br: a black root.
xvfb-run -a -s "-screen 0 1280x720x24 -noreset -br -fbdir $work/fb" bash "$work/run.sh"
