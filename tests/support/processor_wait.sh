# Sourced by tests that start the player. After its first frame the player
# draws with every thread at idle priority, so on a machine whose processors
# are all busy it may get next to no processor time for minutes. That is no
# fault of the player, and what the test waits for cannot be seen: the test
# gives up in one line that names the cause (status 77, a skip to CTest)
# instead of failing as if the player had. It gives up only when it can show
# the starving, all of:
#   - a thread of the player (or of a process it started, such as the leak
#     check's tracer at its end) was ready to run, or running, in nearly every
#     look the wait took at it, and not merely ready to give the processor
#     away again: a thread taken off the processor inside sched_yield, as its
#     kernel stack shows (only root may read that), is yielding, not held back;
#   - the player (its child processes' time counted with its own) had less
#     processor time than the wait's budget, what a healthy player needs to
#     get there;
#   - other processes held the processors the player may run on (its
#     Cpus_allowed_list) at least 90% of the wait, and they were idle under
#     5% of it, as /proc/stat counts them.
# Before it gives up, where it may (as root), the test lends the player's
# threads below normal priority (idle, or niced by the program that started
# it) normal priority for two more minutes, raising them again as the player
# lowers them: at idle priority a thread that spins gets as little as a
# starved one that draws, at normal priority it soon uses up its budget.
# Once what it waited for has come, the lent threads go back to the priority
# they had. A player that has ended, a zombie its parent has not yet reaped
# too, is never starved: the loan itself may let its last thread, killed by
# its _exit at idle priority, end at once, and a give-up looks again.
# Otherwise the player hangs and the test fails: a thread that had processor
# time and drew nothing spins through the budget; threads that yield in a loop
# beside a deadlock hand their processor to others at once, so the others'
# share of it proves nothing: more than a tenth of the looks seeing only such
# threads ready fails the test; threads that all sleep (30 s on end, or most
# of the wait) leave the processors to others or idle. Every wait is measured
# by the clock; as the budgets decide whether the player hangs, the waits are
# long enough for a machine whose every processor is shared by a dozen
# programs.
#
#   player_wait WHAT SECONDS BUDGET_MS COMMAND...
#       runs COMMAND every tenth of a second until it succeeds (0), the player
#       ($pid) has ended (1: COMMAND was checked once more), the player had
#       BUDGET_MS of processor time without it or slept 30 s (2, with a line
#       that says so) or SECONDS ran out (2 when the player was not starved, with a line that
#       says why; gives up, status 77, when it was). WHAT names the awaited
#       thing in those lines.
#   wait_for_player PATTERN SECONDS [BUDGET_MS]
#       player_wait for PATTERN in the player's output ($log)
#   wait_for_player_end SECONDS [BUDGET_MS]
#       player_wait for the player ($pid) to end: 0 when it did, 2 when not
#
# A wait may watch the player's progress (a movie's frames written): with
# player_progress naming a command, each look runs it, and its success is
# progress. The budget then counts the processor time since the last progress
# only, and becomes progress_budget_ms, which the command may set as it sees
# what came. A starved player gives up only when it made progress while it
# was lent normal priority: time without progress may as well have been a
# spin, which a starved player's slow progress is not.
player_progress=""
progress_budget_ms=0
# How long a starved player is lent normal priority.
processor_lend_seconds=120

# The budgets, in milliseconds of the player's processor time (every thread),
# several times what the demo takes at 1280x800 under the sanitizers: its
# start-up to the first frame (about 9 s: the GL driver compiles its programs),
# the next two frames (2.5 s, the driver compiling more), its end (the
# leak check included).
processor_budget_start_ms=60000
processor_budget_frames_ms=5000
processor_budget_end_ms=30000

# Milliseconds since the epoch, from bash's own clock.
clock_ms() {
  local us=${EPOCHREALTIME//[!0-9]/}
  echo $((10#$us / 1000))
}

# Milliseconds of processor time process $1 has had, every thread's, those
# that ended too, and its child processes' (utime, stime, cutime and cstime of
# /proc/PID/stat, and utime and stime of each child still there): the leak
# check's tracer, a child process, does the player's work at its end, and its
# readiness counts as the player's too.
player_cpu_ms() {
  local stat fields ticks task children child
  read -r stat 2>/dev/null </proc/"$1"/stat || { echo 0; return; }
  # The name in parentheses may hold spaces: the fields follow the last ")".
  read -ra fields <<<"${stat##*) }"
  ticks=$((fields[11] + fields[12] + fields[13] + fields[14]))
  for task in /proc/"$1"/task/*; do
    children=""
    read -r children 2>/dev/null <"$task/children"
    for child in $children; do
      read -r stat 2>/dev/null </proc/"$child"/stat || continue
      read -ra fields <<<"${stat##*) }"
      ticks=$((ticks + fields[11] + fields[12]))
    done
  done
  echo $((ticks * 1000 / processor_ticks))
}

# True when process $1 has ended: it is gone, or what is left of it is a
# zombie its parent has not reaped yet (kill -0 still reaches that). A
# process whose first thread has ended while others run on is not ended.
process_ended() {
  local task stat zombie=0
  kill -0 "$1" 2>/dev/null || return 0
  for task in /proc/"$1"/task/*; do
    read -r stat 2>/dev/null <"$task/stat" || continue
    stat=${stat##*) }
    case ${stat%% *} in
      Z | X) zombie=1 ;;
      *) return 1 ;;
    esac
  done
  # No thread readable at all: gone since the kill -0 above, unless still there.
  [ "$zombie" = 1 ] || ! kill -0 "$1" 2>/dev/null
}
processor_ticks=$(getconf CLK_TCK 2>/dev/null || echo 100)

# The processors process $1 may run on, as a space-separated list.
player_cpus() {
  local list part first last cpu out=""
  list=$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/"$1"/status 2>/dev/null)
  [ -n "$list" ] || list=$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/self/status)
  IFS=, read -ra parts <<<"$list"
  for part in "${parts[@]}"; do
    first=${part%-*} last=${part#*-}
    for ((cpu = first; cpu <= last; cpu++)); do out+="$cpu "; done
  done
  echo "$out"
}

# "BUSY TOTAL": ticks the processors $1 (a list) have been busy and in all,
# from /proc/stat (busy: user, nice, system, irq, softirq, steal; the rest is
# idle and iowait).
processors_ticks() {
  awk -v cpus="$1" '
    BEGIN { n = split(cpus, c, " "); for (i = 1; i <= n; i++) want["cpu" c[i]] = 1 }
    $1 in want {
      busy += $2 + $3 + $4 + $7 + $8 + $9
      total += $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9
    }
    END { printf "%d %d\n", busy, total }
  ' /proc/stat
}

# The threads of process $1 and of its child processes (the leak check's
# tracer, which stops the others at the end, is one), as /proc paths in $tasks.
player_tasks() {
  local task children child
  tasks=(/proc/"$1"/task/*)
  for task in "${tasks[@]}"; do
    children=""
    read -r children 2>/dev/null <"$task/children"
    for child in $children; do tasks+=(/proc/"$child"/task/*); done
  done
}

# True when a thread of process $1, or of a child process of it, is ready to
# run (state R in its stat). $held_back says whether one of them (1) was held
# back for another cause than its own sched_yield: the kernel stack of a
# thread taken off the processor shows the call it was in (its syscall file
# says only "running" for a ready thread). Where the stacks cannot be read
# (not root), every ready thread counts as held back.
player_ready() {
  local task stat stack ready=1 tasks
  player_tasks "$1"
  held_back=0
  for task in "${tasks[@]}"; do
    read -r stat 2>/dev/null <"$task/stat" || continue
    stat=${stat##*) }
    [ "${stat%% *}" = R ] || continue
    ready=0
    stack=""
    read -rd '' stack 2>/dev/null <"$task/stack"
    [[ $stack == *sched_yield* ]] || held_back=1
  done
  return $ready
}

player_wait() {
  local what=$1 seconds=$2 budget=$3
  shift 3
  local cpus start_ms start_cpu start_busy start_total deadline now had
  local looks=0 ready=0 held=0 held_back asleep_ms asleep_cpu cpu_now lent=0 raised_ms=0 threads_said over
  local budget_from progressed=0
  cpus=$(player_cpus "$pid")
  start_ms=$(clock_ms)
  start_cpu=$(player_cpu_ms "$pid")
  budget_from=$start_cpu
  read -r start_busy start_total <<<"$(processors_ticks "$cpus")"
  deadline=$((start_ms + seconds * 1000))
  asleep_ms=$start_ms asleep_cpu=$start_cpu
  while :; do
    "$@" && { return_lent_threads; return 0; }
    if process_ended "$pid"; then
      "$@" && return 0
      return 1
    fi
    cpu_now=$(player_cpu_ms "$pid")
    if [ -n "$player_progress" ] && $player_progress; then
      budget_from=$cpu_now progressed=1 budget=$progress_budget_ms
    fi
    had=$((cpu_now - budget_from))
    if [ "$had" -ge "$budget" ]; then
      echo "$(basename "$0"): the player hangs: it had $had ms of processor time, more than the $budget ms" \
        "it needs, without $what"
      return 2
    fi
    looks=$((looks + 1))
    now=$(clock_ms)
    # Asleep: no thread ready to run and next to no processor time since.
    # A tenth of a second of it since is not yielding either.
    if player_ready "$pid"; then
      ready=$((ready + 1)) held=$((held + held_back)) asleep_ms=$now asleep_cpu=$cpu_now
    elif [ $((cpu_now - asleep_cpu)) -ge 100 ]; then
      ready=$((ready + 1)) held=$((held + 1)) asleep_ms=$now asleep_cpu=$cpu_now
    elif [ $((now - asleep_ms)) -ge 30000 ]; then
      echo "$(basename "$0"): the player hangs: its threads all slept for 30 s without $what"
      return 2
    fi
    if [ "$lent" = 1 ] && [ $((now - raised_ms)) -ge 1000 ]; then
      raise_player_threads
      raised_ms=$now
    fi
    if [ "$now" -ge "$deadline" ]; then
      "$@" && { return_lent_threads; return 0; }
      process_ended "$pid" && return 1
      processor_verdict || return 2
      # Starved: lend normal priority once, and wait afresh.
      if [ "$lent" = 1 ]; then
        player_wait_over "$@" && return $over
        no_progress_hangs || return 2
        echo "$(basename "$0"): gave up: $starving; the test did not run"
        exit 77
      fi
      if ! raise_player_threads; then
        # A thread lent normal priority with only its end left to run (the
        # player's last, killed by its _exit at idle priority) ends at once,
        # before the loan can be counted: that player ended, it did not starve.
        threads_said=$(player_threads_said)
        player_wait_over "$@" && return $over
        no_progress_hangs || return 2
        echo "$(basename "$0"): gave up: $starving; none of its threads was below normal priority" \
          "to be lent more ($threads_said); the test did not run"
        exit 77
      fi
      echo "$(basename "$0"): starved: $starving; its threads below normal priority are lent normal priority" \
        "for $processor_lend_seconds s"
      lent=1 raised_ms=$now looks=0 ready=0 held=0 progressed=0
      start_ms=$now start_cpu=$cpu_now budget_from=$cpu_now asleep_ms=$now asleep_cpu=$cpu_now
      read -r start_busy start_total <<<"$(processors_ticks "$cpus")"
      deadline=$((now + processor_lend_seconds * 1000))
    fi
    sleep 0.1
  done
}

# Before a give-up of a wait that watches progress: false, with a line that
# says so, when the player made none since it was lent normal priority (or,
# where none could be lent, in the whole wait). Reads the wait's locals.
no_progress_hangs() {
  [ -n "$player_progress" ] && [ "$progressed" = 0 ] || return 0
  return_lent_threads
  echo "$(basename "$0"): the player hangs: $starving, but it made no progress (awaited: $what) in that time," \
    "as a player that spins makes none"
  return 1
}

# Before a give-up: true when the wait is over after all, with what
# player_wait returns then in $over (0: COMMAND succeeds now, 1: the player
# has ended).
player_wait_over() {
  over=0
  "$@" && { return_lent_threads; return 0; }
  process_ended "$pid" || return 1
  "$@" || over=1
}

# Gives every thread of the player and of its child processes below normal
# priority normal priority (SCHED_OTHER at nice 0): those the player put at
# idle priority, the leak check's tracer that one of them started at its end,
# and those the program that started it made nicer (a screen-saver daemon
# starts its display modes at nice 10). False when none could be raised (only
# root may).
lent_tids=""
raise_player_threads() {
  local task tid stat fields policy raised=1 tasks
  player_tasks "$pid"
  for task in "${tasks[@]}"; do
    tid=${task##*/}
    read -r stat 2>/dev/null <"$task/stat" || continue
    read -ra fields <<<"${stat##*) }"
    policy=other
    case $(chrt -p "$tid" 2>/dev/null) in
      *SCHED_IDLE*) policy=idle ;;
      *SCHED_OTHER*) [ "${fields[16]:-0}" -gt 0 ] || continue ;;
      *) continue ;;
    esac
    # A thread that ends as soon as it runs may be gone before renice: the
    # loan reached it all the same.
    chrt -o -p 0 "$tid" 2>/dev/null || continue
    renice -n 0 -p "$tid" >/dev/null 2>&1 || [ "$policy" = idle ] || continue
    raised=0 lent_tids+=" $tid:$policy:${fields[16]}"
  done
  return $raised
}

# The player's threads and its child processes' as "TID STATE POLICY nice N",
# comma-separated: what a give-up says it found.
player_threads_said() {
  local task stat fields policy said="" tasks
  player_tasks "$pid"
  for task in "${tasks[@]}"; do
    read -r stat 2>/dev/null <"$task/stat" || continue
    read -ra fields <<<"${stat##*) }"
    policy=$(chrt -p "${task##*/}" 2>/dev/null | sed -n 's/.*policy: SCHED_\([A-Z]*\).*/\1/p')
    said+="${said:+, }${task##*/} ${fields[0]} ${policy:-?} nice ${fields[16]:-?}"
  done
  echo "$said"
}

# Hands the threads lent normal priority back to the priority they had (idle,
# where the player had put them, or their niceness), once what was waited for
# has come: the priority checks after a wait see the player's own choice, not
# the test's loan.
return_lent_threads() {
  local lent tid policy nice
  for lent in $lent_tids; do
    IFS=: read -r tid policy nice <<<"$lent"
    renice -n "$nice" -p "$tid" >/dev/null 2>&1
    [ "$policy" = idle ] && chrt -i -p 0 "$tid" 2>/dev/null
  done
  lent_tids=""
}

# After a wait that ran out: true when the player was starved (how, in
# $starving), else says why it was not. Reads the wait's locals.
processor_verdict() {
  local busy total elapsed others idle_share cpu spent
  elapsed=$(($(clock_ms) - start_ms))
  cpu=$(player_cpu_ms "$pid")
  had=$((cpu - start_cpu)) spent=$((cpu - budget_from))
  read -r busy total <<<"$(processors_ticks "$cpus")"
  busy=$((busy - start_busy)) total=$((total - start_total))
  # Ticks of other processes: the player's own come off the busy ones.
  others=$((busy - had * processor_ticks / 1000))
  local why=""
  if [ $((ready * 10)) -lt $((looks * 9)) ]; then
    why="no thread of it was ready to run in $((looks - ready)) of $looks looks (threads that sleep: a deadlock or a wait for ever)"
  elif [ $((held * 10)) -lt $((looks * 9)) ]; then
    why="in $((ready - held)) of $looks looks the only threads of it ready to run were giving the processor away (sched_yield): a loop that waits for threads that sleep"
  elif [ "$total" -le 0 ] || [ $(((total - busy) * 100)) -ge $((total * 5)) ]; then
    idle_share=$(( total > 0 ? (total - busy) * 100 / total : 100 ))
    why="the processors it may use (CPUs ${cpus% }) were idle $idle_share% of the wait, and it did not take that time"
  elif [ $((others * 100)) -lt $((total * 90)) ]; then
    why="other processes held its processors (CPUs ${cpus% }) only $((others * 100 / total))% of the wait"
  elif [ "$spent" -ge "$budget" ]; then
    why="it had $spent ms of processor time, more than the $budget ms it needs"
  fi
  if [ -n "$why" ]; then
    echo "$(basename "$0"): the player hangs: no $what in $((elapsed / 1000)) s, and it was not starved: $why"
    return 1
  fi
  starving="the player, ready to run$([ "$lent" = 1 ] && echo " at normal priority"), had $had ms of processor"
  starving+=" time in the $((elapsed / 1000)) s it was given for $what (a healthy one needs under $budget ms):"
  starving+=" other processes held its processors (CPUs ${cpus% }) $((others * 100 / total))% of that time"
}

wait_for_player() {
  local budget=${3:-$processor_budget_frames_ms}
  player_wait "'$1'" "$2" "$budget" grep -q "$1" "$log"
}

player_ended() { process_ended "$pid"; }
wait_for_player_end() {
  player_wait "its end" "$1" "${2:-$processor_budget_end_ms}" player_ended
}

# Runs COMMAND every tenth of a second until it succeeds (0) or SECONDS have
# passed by the clock (1): for waits on what is not the player.
#   wait_until SECONDS COMMAND...
wait_until() {
  local deadline=$(($(clock_ms) + $1 * 1000))
  shift
  while :; do
    "$@" && return 0
    [ "$(clock_ms)" -lt "$deadline" ] || break
    sleep 0.1
  done
  "$@"
}
