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
#     spends the processor time the wait allows: both fail, neither gives up;
#   - a wait that watches progress counts the budget from the last progress:
#     a player that keeps making progress ends well however much processor
#     time it had in all, one that spins after its progress hangs, and a
#     starved one gives up only when it made progress while lent normal
#     priority (a starved spin fails, whatever it wrote before);
#   - a movie's writer (run_or_give_up.sh --progress) has the start-up's
#     budget until its file grows past the header, even when the empty file
#     was seen before the header, and a frame's budget after that: one that
#     spins after its first frames fails.
# Each case runs the wait in a subshell, as a give-up exits its script.
set -uo pipefail
. "$(dirname "$0")/processor_wait.sh"
work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL ($case): $*"; failed=1; }

# A wait for the stand-in's end, watching its progress, in seconds $1.
progress_wait() {
  player_progress=grew processor_lend_seconds=3 player_wait "its end" "$1" 500 player_ended
}

# True when $said holds one of the texts in $1, split by ";" (none: true).
said_one_of() {
  local texts text
  IFS=';' read -ra texts <<<"$1"
  [ "${#texts[@]}" -eq 0 ] && return 0
  for text in "${texts[@]}"; do
    [[ $said == *"$text"* ]] && return 0
  done
  return 1
}

# Runs "$@" (a wait on $pid) in a subshell: its status in $status, its output
# in $said.
run_wait() {
  said=$( ("$@") 2>&1)
  status=$?
}

case="a zombie not yet reaped"
# The stand-in's parent, an exec'd sleep, never reaps it. The stand-in ends
# only once its parent is that sleep: before the exec, bash would reap it. On
# a busy machine its end may take a while; it is awaited, by the clock.
standin='until [ "$(cat /proc/$PPID/comm)" = sleep ]; do sleep 0.01; done'
bash -c 'sh -c "$2" & echo $! >"$1"; exec sleep 120' _ "$work/zombie" "$standin" &
parent=$!
wait_until 30 test -s "$work/zombie"
pid=$(cat "$work/zombie")
zombie() { [ "$(awk '{print $3}' /proc/"$pid"/stat 2>/dev/null)" = Z ]; }
wait_until 60 zombie || fail "the stand-in is no zombie"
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

# Progress: each line the stand-in writes to its file; each sets the budget
# for the next to $step_budget ms.
grew() {
  local now
  now=$(wc -l <"$work/progress" 2>/dev/null)
  [ "${now:-0}" != "$lines" ] || return 1
  lines=${now:-0}
  progress_budget_ms=$step_budget
}
steady='for ((i = 0; i < 40; i++)); do for ((j = 0; j < 10000; j++)); do :; done; echo "$i" >>"$1"; done'
spin='echo 1 >>"$1"; while :; do :; done'
slow='while :; do for ((j = 0; j < 500; j++)); do :; done; echo x >>"$1"; done'
# The steady stand-in has some 20 ms of processor time a line, nearly 1 s in
# all (more than the first budget, 500 ms); the starved ones run at idle
# priority beside sixteen loops and are lent normal priority for 3 s, where
# the loops leave them a seventeenth of it: the slow one writes many lines
# then (a millisecond or two of processor time a line), the spinning one none.
# A lent spinner fails either way: it made no progress while lent, or, where
# other work on its processor left it more than a tenth of it, it was not
# starved at all.
# case | stand-in | seconds | policy | loops beside it | budget after progress (ms) | status | said (one of, split by ";")
progress_cases=(
  "steady progress|$steady|60|-o|0|300|0|"
  "a spin after its progress|$spin|60|-o|0|300|2|more than the 300 ms it needs"
  "starved, progressing while lent|$slow|2|-i|16|2000|77|gave up"
  "starved, spinning while lent after progress before|$spin|2|-i|16|2000|2|made no progress;the player hangs"
)
for row in "${progress_cases[@]}"; do
  IFS='|' read -r case script seconds policy busy step_budget expected words <<<"$row"
  : >"$work/progress"
  lines=0
  taskset -c "$cpu" bash -c "$script" _ "$work/progress" &
  pid=$!
  # The starved stand-ins write their lines before the loops hold the
  # processor, at normal priority: at idle priority on a busy machine the
  # first line could come only once the wait lends it normal priority, as
  # progress while lent.
  if [ "$busy" != 0 ] && [[ $script == *echo* ]]; then
    wait_until 30 test -s "$work/progress" || fail "the stand-in wrote nothing in 30 s"
  fi
  chrt "$policy" -p 0 "$pid" >/dev/null
  loops=()
  for ((n = 0; n < busy; n++)); do
    taskset -c "$cpu" sh -c 'while :; do :; done' &
    loops+=($!)
  done
  run_wait progress_wait "$seconds"
  [ "$status" = "$expected" ] || fail "the wait returned $status, not $expected: $said"
  said_one_of "$words" || fail "no '$words' in: $said"
  kill -KILL "$pid" "${loops[@]}" 2>/dev/null
  wait "$pid" "${loops[@]}" 2>/dev/null
done

# A movie's writer: the hidden temporary file made empty, its header, the
# start-up's processor time ($1 ms), frames, then its end ("end") or a spin
# ("spin"). Each file state lasts a second, so the wait sees it.
movie_writer='
  spend() {
    local f until
    read -ra f </proc/$$/stat; until=$(((f[13] + f[14]) * 10 + $1))
    while read -ra f </proc/$$/stat; [ $(((f[13] + f[14]) * 10)) -lt "$until" ]; do
      for ((j = 0; j < 2000; j++)); do :; done
    done
  }
  tmp=$2/.movie.tmp
  : >"$tmp"; sleep 1
  head -c 589 /dev/zero >"$tmp"; sleep 1
  spend "$1"
  for _ in 1 2 3; do head -c 3200 /dev/zero >>"$tmp"; spend 200; sleep 1; done
  [ "$3" = end ] || while :; do :; done
  mv "$tmp" "$2/movie"'
# case | start-up (ms) | end | status | said
movie_cases=(
  "a movie whose start-up outlasts a frame's budget|6000|end|0|"
  "a movie that spins after its first frames|500|spin|124|more than the 5000 ms it needs"
)
for row in "${movie_cases[@]}"; do
  IFS='|' read -r case startup end expected words <<<"$row"
  mkdir -p "$work/movie"
  rm -f "$work/movie/"* "$work/movie/".[!.]*
  said=$(taskset -c "$cpu" bash "$(dirname "$0")/run_or_give_up.sh" --progress "$work/movie" 120 \
    bash -c "$movie_writer" _ "$startup" "$work/movie" "$end" 2>&1)
  status=$?
  [ "$status" = "$expected" ] || fail "the run returned $status, not $expected: $said"
  [ -z "$words" ] || [[ $said == *"$words"* ]] || fail "no '$words' in: $said"
done

[ "$failed" = 0 ] && echo "ok"
exit "$failed"
