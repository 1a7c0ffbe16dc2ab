#!/usr/bin/env bash
# The screen saver's cost and the player's start-up side by side with the
# anchor programs, under Xvfb with Mesa's software renderer, interleaved so
# that a shared, noisy machine weighs on each program alike:
#   1. inside a 1280x720 host window (as the screen-saver daemon runs its
#      display modes), pinned to the same two cores (CPUS, "0,1"): the player
#      with 4x multisampling (its default) and without, XScreenSaver's gltext
#      and glslideshow, COST_ROUNDS (3) runs each. A run's steady window:
#      SECONDS_EACH (20) seconds after WARMUP (4) seconds from the start (the
#      start-up is part 2's). Figures: CPU seconds per second and per frame
#      (user + system of every thread, read from /proc), frames per second,
#      each a median with its range over the runs; the first run of each
#      program apart (cold: its shader cache empty, its files and memory
#      fresh) from the later ones (warm); the whole run's CPU per frame, start
#      included, beside them; peak memory (VmHWM) and the scheduling classes
#      of the threads;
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
# Goals, each with a met/missed line: the player's steady CPU per frame
# (warm, median) at most gltext's, no thread of it above idle priority, peak
# memory at most 1.3 times gltext's, and the first pixel with a warm cache
# at the default 4x within 1.5 times its peer's (glxgears full screen, gears
# in a host window), wall and CPU.
#
# With BASE, part 2 also starts another build of the player (a commit, built
# once, the player alone, into build/base-COMMIT with the release settings, as
# steady_bench.sh does; or the path of another orvanta program) beside this
# one, the two one after the other in each round (which one first alternates),
# and compares them round by round: medians with their quartiles and range,
# and a met/missed line per case (with the median ratios it judged) for the
# first pixel no later than the base's, wall and CPU.
#
# QUALITIES ("4x 1x") picks the player's multisampling in part 2: "4x" or
# "1x" alone starts only that one.
#
#   bash bench/orvanta/saver_bench.sh [ORVANTA] [DEMO] [PRISMADEL_REG] [BASE]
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
base=${4:-}
if [ -n "$base" ]; then
  . "$root/bench/orvanta/base_player.sh"
  base_player "$base" || exit 1
  base=$base_program
fi
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

cc -shared -fPIC -O2 -o "$work/frames.so" "$root/bench/orvanta/frame_count.c" -ldl || exit 1
cc -O2 -o "$work/first_pixel" "$root/bench/orvanta/first_pixel.c" -lX11 -lXfixes || exit 1
mkdir -p "$work/fb"

export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_NO_MESSAGE_BOXES=1 \
  BENCH_WORK=$work BENCH_ORVANTA=$(realpath "$orvanta") BENCH_BASE=$base BENCH_DEMO=$(realpath "$demo") BENCH_REG=$(realpath "$reg") \
  BENCH_HACKS=$hacks BENCH_SECONDS=${SECONDS_EACH:-20} BENCH_CPUS=${CPUS:-0,1} BENCH_ROUNDS=${ROUNDS:-5} \
  BENCH_COST_ROUNDS=${COST_ROUNDS:-3} BENCH_WARMUP=${WARMUP:-4} BENCH_QUALITIES=${QUALITIES:-4x 1x}
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel"
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"

# What runs on the virtual display.
cat >"$work/run.sh" <<'RUN'
set -uo pipefail
work=$BENCH_WORK orvanta=$BENCH_ORVANTA base=$BENCH_BASE demo=$BENCH_DEMO reg=$BENCH_REG hacks=$BENCH_HACKS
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
echo "== 1. screen-saver cost in a 1280x720 host window, $seconds s after $BENCH_WARMUP s each, pinned to CPUs $cpus"
xmessage -geometry 1280x720+0+0 -name bench-host host 2>/dev/null &
host=$!
win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --classname bench-host 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no host window"; exit 1; }
frames_of() { od -An -t d8 "$work/frames" 2>/dev/null | tr -d ' '; }
# One run: a name, cold or warm, then the command; adds name, cold/warm, steady
# CPU s, steady frames, peak KiB, thread classes, whole-run CPU s and frames to cost.txt.
measure() {
  local name=$1 memory=$2; shift 2
  rm -f "$work/frames"
  XSCREENSAVER_WINDOW=$win FRAME_COUNT_FILE=$work/frames LD_PRELOAD=$work/frames.so \
    taskset -c "$cpus" "$@" --root 2>"$work/$name.err" >/dev/null &
  local pid=$!
  sleep "$BENCH_WARMUP"
  local cpu0 frames0 classes cpu peak frames
  cpu0=$(cpu_of "$pid") frames0=$(frames_of)
  sleep "$seconds"
  cpu=$(cpu_of "$pid") frames=$(frames_of)
  classes=$(ps -L -o cls= -p "$pid" | sort | uniq -c | awk '{printf "%s%s:%d", (NR > 1 ? "," : ""), $2, $1}')
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null
  echo "$name $memory $(echo "$cpu - $cpu0" | bc) $((${frames:-0} - ${frames0:-0})) $peak $classes $cpu ${frames:-0}" \
    >>"$work/cost.txt"
}
for r in $(seq 1 "$BENCH_COST_ROUNDS"); do
  memory=warm
  [ "$r" = 1 ] && memory=cold
  samples 00000004
  measure orvanta-4x $memory "$orvanta"
  measure gltext $memory "$hacks/gltext"
  samples 00000000
  measure orvanta-1x $memory "$orvanta"
  measure glslideshow $memory "$hacks/glslideshow"
done
kill "$host"
python3 - "$work/cost.txt" "$seconds" <<'COST'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
seconds = float(sys.argv[2])
def spread(values, fmt):
    if not values:
        return "-"
    return f"{fmt.format(statistics.median(values))} ({fmt.format(min(values))}-{fmt.format(max(values))})"
names = ["orvanta-4x", "orvanta-1x", "gltext", "glslideshow"]
print(f"{'program':12} {'memory':6} {'runs':>4} {'CPU s/s':>19} {'frames/s':>19} {'CPU ms/frame':>19} "
      f"{'whole run ms/frame':>19}")
per_frame, peak, classes = {}, {}, {}
for name in names:
    mine = [r for r in rows if r[0] == name]
    peak[name] = max((int(r[4]) for r in mine), default=0)
    classes[name] = mine[-1][5] if mine else "-"
    for memory in ("cold", "warm"):
        runs = [r for r in mine if r[1] == memory]
        if not runs:
            continue
        cpu = [float(r[2]) / seconds for r in runs]
        fps = [int(r[3]) / seconds for r in runs]
        per = [1000 * float(r[2]) / int(r[3]) for r in runs if int(r[3])]
        whole = [1000 * float(r[6]) / int(r[7]) for r in runs if int(r[7])]
        per_frame[(name, memory)] = statistics.median(per) if per else float("inf")
        print(f"{name:12} {memory:6} {len(runs):4} {spread(cpu, '{:.3f}'):>19} {spread(fps, '{:.1f}'):>19} "
              f"{spread(per, '{:.1f}'):>19} {spread(whole, '{:.1f}'):>19}")
print("peak memory (MiB, largest run) and thread classes (last run): " +
      ", ".join(f"{n} {peak[n] / 1024:.1f} {classes[n]}" for n in names))
memory = "warm" if ("gltext", "warm") in per_frame else "cold"
g = per_frame.get(("gltext", memory), 0)
for q in ("4x", "1x"):
    p = per_frame.get((f"orvanta-{q}", memory), float("inf"))
    print(f"goal, steady CPU per frame ({memory}) at most gltext's {g:.1f} ms: player {q} {p:.1f} ms: "
          f"{'met' if p <= g else 'missed'}")
for q in ("4x", "1x"):
    ratio = peak[f"orvanta-{q}"] / peak["gltext"] if peak["gltext"] else float("inf")
    print(f"goal, peak memory at most 1.3x gltext's: player {q} {ratio:.2f}x: {'met' if ratio <= 1.3 else 'missed'}")
for q in ("4x", "1x"):
    c = classes[f"orvanta-{q}"]
    ok = c != "-" and all(part.split(":")[0] == "IDL" for part in c.split(","))
    print(f"goal, no thread of the player above idle priority: player {q} {c}: {'met' if ok else 'missed'}")
COST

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
    echo "$name $cache $place $took $round" >>"$work/first.txt"
  else
    echo "$name ($cache, $place): no pixel within 60 s (run left out)"
  fi
}
unset XSCREENSAVER_WINDOW
for place in full host; do
  for cache in warm cold; do
    for round in $(seq 1 "$BENCH_ROUNDS"); do
      for q in $BENCH_QUALITIES; do
        [ $q = 4x ] && samples 00000004 || samples 00000000
        # With a base, the two players one after the other, which one first alternating.
        programs="orvanta:$orvanta"
        [ -n "$base" ] && { [ $((round % 2)) = 1 ] && programs="$programs base:$base" || programs="base:$base $programs"; }
        for entry in $programs; do
          who=${entry%%:*} program=${entry#*:}
          if [ $place = full ]; then
            [ "$cache" = warm ] && [ ! -e "$work/warmed-$who-$q" ] && first warmup warm full "$program" "$demo" && touch "$work/warmed-$who-$q"
            first $who-$q $cache $place "$program" "$demo"
          else
            first $who-$q $cache $place "$program" --root
          fi
        done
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
    for q in $BENCH_QUALITIES; do
      w=$(pick orvanta-$q 4) c=$(pick orvanta-$q 5)
      line="$line; player $q ${w}s ($(echo "scale=2; $w / $pw" | bc)x) wall ${c}s ($(echo "scale=2; $c / $pc" | bc)x) CPU"
    done
    echo "$line"
  done
done
for place in full host; do
  peer=glxgears
  [ $place = host ] && peer=gears
  pick() { awk -v p="$1" -v w=$place -v f="$2" '$1 == p && $2 == "warm" && $3 == w {print $f}' "$work/first.txt" | median; }
  pw=$(pick peer 4) pc=$(pick peer 5) w=$(pick orvanta-4x 4) c=$(pick orvanta-4x 5)
  verdict=missed
  [ -n "$w" ] && [ -n "$pw" ] && [ "$(echo "$w <= 1.5 * $pw && $c <= 1.5 * $pc" | bc)" = 1 ] && verdict=met
  echo "goal, first pixel ($place screen, warm cache, 4x) within 1.5x $peer's, wall and CPU:" \
    "${w:-none}s and ${c:-none}s against ${pw:-none}s and ${pc:-none}s: $verdict"
done
[ -z "$base" ] || python3 - "$work/first.txt" "$base" $BENCH_QUALITIES <<'BASE'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def spread(values):
    if not values:
        return "-"
    q1, _, q3 = statistics.quantiles(values, n=4, method="inclusive") if len(values) > 1 else values * 3
    return f"{statistics.median(values):.3f} [{q1:.3f}-{q3:.3f}] ({min(values):.3f}-{max(values):.3f})"
def ratio(values):
    return f"{statistics.median(values):.3f}x" if values else "none"
print(f"== the player against the base ({sys.argv[2]}): medians [quartiles] (range) over the rounds, seconds")
for place in ("full", "host"):
    for cache in ("warm", "cold"):
        for q in sys.argv[3:]:
            # The same round's two starts: wall and CPU of each.
            runs = {who: {int(r[6]): (float(r[3]), float(r[4])) for r in rows
                          if r[0] == f"{who}-{q}" and r[1] == cache and r[2] == place}
                    for who in ("orvanta", "base")}
            pairs = [(runs["orvanta"][k], runs["base"][k]) for k in sorted(runs["orvanta"]) if k in runs["base"]]
            wall = [a[0] / b[0] for a, b in pairs if b[0] > 0]
            cpu = [a[1] / b[1] for a, b in pairs if b[1] > 0]
            mine = list(runs["orvanta"].values())
            theirs = list(runs["base"].values())
            print(f"{place} screen, {cache} cache, {q}: player wall {spread([m[0] for m in mine])} "
                  f"CPU {spread([m[1] for m in mine])}; base wall {spread([t[0] for t in theirs])} "
                  f"CPU {spread([t[1] for t in theirs])}; player/base round by round: wall {spread(wall)}x, "
                  f"CPU {spread(cpu)}x")
            ok = bool(wall) and bool(cpu) and statistics.median(wall) <= 1.0 and statistics.median(cpu) <= 1.0
            print(f"goal, first pixel ({place} screen, {cache} cache, {q}) no later than the base's, wall and CPU "
                  f"(median ratio): {ratio(wall)} and {ratio(cpu)}: {'met' if ok else 'missed'}")
BASE
RUN
# -noreset: the server would otherwise reset whenever its last client leaves,
# and a program started during the reset finds no display (its run was lost).
# -fbdir: the screen is a file the first-pixel probe reads; -br: a black root.
xvfb-run -a -s "-screen 0 1280x720x24 -noreset -br -fbdir $work/fb" bash "$work/run.sh"
