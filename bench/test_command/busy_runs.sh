#!/usr/bin/env bash
# Runs the test command (scripts/test) RUNS times pinned to two processors,
# each beside one endless loop per processor at normal priority, as a small
# machine that is busy with something else runs it, and counts what skipped.
# Each run's output is kept as OUT/run-N.log. At the end, per run: its status,
# its time and the tests it skipped; then per test: how many runs skipped it,
# its reasons, and how its run alone ended ("passed alone", "skipped again",
# "failed when run alone").
#   bash bench/test_command/busy_runs.sh CPUS [RUNS] [OUT]
# CPUS is a taskset list of two processors ("6,7"); RUNS defaults to 5, OUT
# to build/busy-runs. With ONLY_TESTS=1 each run is the test command's last
# phase alone (scripts/run-tests on the built ASan tree: every CTest test, the
# skips named and run again alone), where every skip comes from, without the
# builds, fuzzing and batch checks before it. Not run in CI: a whole run takes
# about 45 minutes, the last phase alone about 25.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cpus=${1:?usage: busy_runs.sh CPUS [RUNS] [OUT]}
runs=${2:-5}
out=${3:-$root/build/busy-runs}
mkdir -p "$out"

loops=()
stop_loops() { [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null; wait 2>/dev/null; }
trap stop_loops EXIT
IFS=, read -ra list <<<"$cpus"
for cpu in "${list[@]}"; do
  taskset -c "$cpu" bash -c 'while :; do :; done' &
  loops+=($!)
done

for ((n = 1; n <= runs; n++)); do
  log=$out/run-$n.log
  begin=$(date +%s)
  status=0
  command=scripts/test
  [ "${ONLY_TESTS:-0}" = 1 ] && command=scripts/run-tests
  (cd "$root" && taskset -c "$cpus" bash "$command") >"$log" 2>&1 </dev/null || status=$?
  echo "run $n: status $status, $(( $(date +%s) - begin )) s" | tee -a "$out/summary.txt"
done
stop_loops
trap - EXIT

# The skipped tests, as scripts/test lists them ("  NAME: REASON" under
# "test: N tests skipped:") and their runs alone.
echo "--- per run"
for ((n = 1; n <= runs; n++)); do
  log=$out/run-$n.log
  skipped=$(awk '/^test: [0-9]+ tests skipped:/ { on = 1; next } on && /^  / { sub(/^  /, ""); sub(/:.*/, ""); print; next } { on = 0 }' "$log" | paste -sd' ')
  echo "run $n: $(grep 'tests passed' "$log" | tail -1) skipped: ${skipped:-none}"
done
echo "--- per test"
cat "$out"/run-*.log | awk '
  /^test: [0-9]+ tests skipped:/ { on = 1; next }
  on && /^  / { line = substr($0, 3); name = line; sub(/:.*/, "", name); reason = line; sub(/^[^:]*: /, "", reason)
                count[name]++; if (!(name in why)) why[name] = reason; next }
  { on = 0 }
  /^test: .* (passed alone|failed when run alone)$/ { n = $0; sub(/^test: /, "", n); sub(/ (passed alone|failed when run alone)$/, "", n)
                                                        alone[n] = alone[n] ($0 ~ /passed alone$/ ? " passed-alone" : " FAILED-alone") }
  /^test: .* skipped again: / { n = $0; sub(/^test: /, "", n); sub(/ skipped again: .*/, "", n); alone[n] = alone[n] " SKIPPED-again" }
  END { for (t in count) printf "%s: skipped in %d runs; alone:%s; reason: %s\n", t, count[t], alone[t], why[t] }'
