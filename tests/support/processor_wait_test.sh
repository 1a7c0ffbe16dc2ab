#!/usr/bin/env bash
# The player waits (processor_wait.sh) with small stand-in players, so each
# way a wait ends is seen in a few seconds:
#   - a player that has ended but was not yet reaped by its parent (a zombie,
#     which kill -0 still reaches) has ended, and is never starved;
#   - a player whose last thread, killed at idle priority, waits for a
#     processor that busy loops hold ends once the wait lends it normal
#     priority, even when it ends before the loan is done: the wait says it
#     ended, it does not give up;
#   - a player asleep for ever hangs, and one whose child process spins
#     spends the processor time the wait allows: both fail, neither gives up.
# Each case runs the wait in a subshell, as a give-up exits its script.
set -uo pipefail
. "$(dirname "$0")/processor_wait.sh"
work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL ($case): $*"; failed=1; }

# Runs "$@" (a wait on $pid) in a subshell: its status in $status, its output
# in $said.
run_wait() {
  said=$( ("$@") 2>&1)
  status=$?
}

case="a zombie not yet reaped"
# The stand-in's parent, an exec'd sleep, never reaps it.
bash -c 'sleep 0.1 & echo $! >"$1"; exec sleep 60' _ "$work/zombie" &
parent=$!
wait_until 5 test -s "$work/zombie"
pid=$(cat "$work/zombie")
zombie() { [ "$(awk '{print $3}' /proc/"$pid"/stat 2>/dev/null)" = Z ]; }
wait_until 5 zombie || fail "the stand-in is no zombie"
run_wait wait_for_player_end 20 1000
[ "$status" = 0 ] || fail "the wait for its end returned $status: $said"
kill -KILL "$parent"
wait "$parent" 2>/dev/null

# The stand-ins below run on one processor of the test's, the last.
cpu=$(player_cpus $$) cpu=${cpu% } cpu=${cpu##* }

case="killed at idle priority beside busy loops"
loops=()
for _ in 1 2 3 4; do
  taskset -c "$cpu" sh -c 'while :; do :; done' &
  loops+=($!)
done
# Ready to run all along, as the player's drawing threads are, so the kill
# finds it far behind the loops.
taskset -c "$cpu" chrt -i 0 sh -c 'while :; do :; done' &
pid=$!
sleep 1
kill -KILL "$pid"
run_wait wait_for_player_end 1 30000
[ "$status" = 0 ] || fail "the wait for its end returned $status: $said"
kill -0 "$pid" 2>/dev/null && fail "still running after the wait"
kill "${loops[@]}"
wait "${loops[@]}" 2>/dev/null

case="asleep"
sleep 60 &
pid=$!
run_wait wait_for_player_end 2 30000
[ "$status" = 2 ] || fail "the wait for its end returned $status, not 2: $said"
[[ $said == *"the player hangs"* ]] || fail "no word that it hangs: $said"
kill -KILL "$pid"
wait "$pid" 2>/dev/null

case="a child process that spins"
bash -c 'taskset -c "$1" bash -c "while :; do :; done" & echo $! >"$2"; wait' _ "$cpu" "$work/child" &
pid=$!
wait_until 5 test -s "$work/child"
run_wait player_wait "the stand-in's line" 20 300 false
[ "$status" = 2 ] || fail "the wait returned $status, not 2: $said"
[[ $said == *"more than the 300 ms it needs"* ]] || fail "its child's time was not counted: $said"
kill -KILL "$(cat "$work/child")" "$pid"
wait "$pid" 2>/dev/null

[ "$failed" = 0 ] && echo "ok"
exit "$failed"
