#!/usr/bin/env bash
# Times the paints through paths never painted before (paint_bench.cpp's
# BM_FirstPaint ... BM_Paste, at 200 and 2,000 objects) of two builds side by
# side: rounds interleaved (which build goes first alternates), each build
# pinned to the same processors, first with nothing else on them (calm), then
# beside one busy loop per processor (busy). Prints per case and condition the
# median paint of all rounds with its 25th and 75th percentiles, the processor
# time of all the process's threads and the page faults of the median paint.
#   compare_paints.sh BASE_BENCH NEW_BENCH [CPUS [ROUNDS [FILTER]]]
# CPUS defaults to 6,7, ROUNDS to 3, FILTER to every case of the paths.
set -euo pipefail
base=$1 new=$2 cpus=${3:-6,7} rounds=${4:-3}
filter=${5:-'BM_(FirstPaint|SelectNewObject|ResizeDragStep|ResizeSettle|PaintAfterResize|Undo|Paste)/'}
out=$(mktemp -d)
busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_busy EXIT

run_rounds() {
  local condition=$1
  for ((round = 1; round <= rounds; round++)); do
    # Which build goes first alternates: a run right after another one on the
    # same processors can be slower for it.
    local order="base new"
    ((round % 2 == 0)) && order="new base"
    for build in $order; do
      local bench=$base
      [ "$build" = new ] && bench=$new
      PAINT_SAMPLES="$out/$condition.$build" taskset -c "$cpus" "$bench" --benchmark_filter="$filter" \
        >/dev/null 2>"$out/$condition.$build.err" || { cat "$out/$condition.$build.err" >&2; exit 1; }
    done
  done
}

run_rounds calm
IFS=, read -ra list <<<"$cpus"
for cpu in "${list[@]}"; do
  taskset -c "$cpu" bash -c 'while :; do :; done' &
  busy+=($!)
done
run_rounds busy
stop_busy

python3 - "$out" <<'EOF'
import collections, sys
out = sys.argv[1]
rows = collections.OrderedDict()
for condition in ("calm", "busy"):
    for build in ("base", "new"):
        for line in open(f"{out}/{condition}.{build}"):
            name, ms, cpu, faults = line.split()
            
            rows.setdefault(name, {}).setdefault((condition, build), []).append((float(ms), float(cpu), float(faults)))

def summary(samples):
    samples = sorted(samples)
    at = lambda f: samples[int(f * (len(samples) - 1) + 0.5)]
    m = at(0.5)
    return f"{m[0]:8.1f} [{at(0.25)[0]:.1f}-{at(0.75)[0]:.1f}] cpu {m[1]:.1f} pf {m[2]:.0f}"

print(f"{'case':34} {'condition':9} {'base ms [p25-p75]':40} {'new ms [p25-p75]':40} n")
for name, by in rows.items():
    for condition in ("calm", "busy"):
        b, n = by.get((condition, "base"), []), by.get((condition, "new"), [])
        if b and n:
            print(f"{name:34} {condition:9} {summary(b):40} {summary(n):40} {len(n)}")
EOF
rm -rf "$out"
