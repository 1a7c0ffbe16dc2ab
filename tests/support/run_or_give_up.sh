#!/usr/bin/env bash
# Runs a command that draws at idle priority (the player) for at most SECONDS,
# its input and output passed through.
#   run_or_give_up.sh SECONDS COMMAND [ARGUMENT...]
# Ends with the command's status; 124 when the time ran out; 77 with one "gave
# up" line on stdout when the time ran out while the command waited for a
# processor most of that time (see processor_wait.sh).
set -u
limit=$1
shift
. "$(dirname "$0")/processor_wait.sh"
"$@" &
pid=$!
processor_wait_mark "$pid"
for _ in $(seq 1 $((limit * 10))); do
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; exit; }
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || { wait "$pid"; exit; }
trap 'kill -KILL "$pid" 2>/dev/null' EXIT
processor_give_up "$pid" "$(basename "$1") to end"
echo "$(basename "$0"): $* still ran after $limit s" >&2
exit 124
