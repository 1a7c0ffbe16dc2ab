# Sourced by tests that start the player. After its first frame the player
# draws with every thread at idle priority, so on a machine whose processors
# are all busy it may get no processor for minutes. That is no fault of the
# player, and what the test waits for cannot be seen: the test gives up in one
# line that names the cause (status 77, a skip to CTest) instead of failing as
# if the player had. A player that hangs or stopped drawing is not waiting for
# a processor, so it still fails.
#
#   processor_wait_mark PID     notes the processor time PID's threads have
#                               had so far, and the clock
#   processor_give_up PID WHAT  when PID lives, has a thread ready to run and
#                               had less than a quarter of one processor since
#                               the mark, says so (naming WHAT was awaited) and
#                               exits 77; otherwise returns
# (The scheduler adds a thread's wait for a processor to its figures only once
# it runs again, so a starved thread is seen by its state and its little time.)

# Nanoseconds of processor time the threads of process $1 have had (the first
# field of each thread's schedstat).
processor_time_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
}

processor_wait_mark() {
  processor_mark_time=$(processor_time_ns "$1")
  processor_mark_clock=$(date +%s%N)
}

processor_give_up() {
  kill -0 "$1" 2>/dev/null || return 0
  local had=$(($(processor_time_ns "$1") - processor_mark_time))
  local elapsed=$(($(date +%s%N) - processor_mark_clock))
  [ "$had" -lt $((elapsed / 4)) ] || return 0
  # The third field of a thread's stat is its state: R, ready to run.
  cat /proc/"$1"/task/*/stat 2>/dev/null | awk '{ sub(/.*\) /, ""); if ($1 == "R") r = 1 } END { exit !r }' ||
    return 0
  echo "$(basename "$0"): gave up: the player, at idle priority and ready to run, had" \
    "$((had / 1000000)) ms of processor time in the $((elapsed / 1000000)) ms it was given for $2" \
    "(every processor busy); the test did not run"
  exit 77
}

# Waits up to $2 seconds for the pattern $1 in the player's output ($log) while
# the player ($pid) runs: 0 when it came, 1 when the player ended first, 2 when
# the time ran out; gives up as above when the player was starved meanwhile.
wait_for_player() {
  processor_wait_mark "$pid"
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "$1" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  grep -q "$1" "$log" && return 0
  processor_give_up "$pid" "'$1'"
  return 2
}
