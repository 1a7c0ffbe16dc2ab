#!/usr/bin/env bash
# Runs a command that draws at idle priority (the player) for at most SECONDS,
# its input and output passed through.
#   run_or_give_up.sh SECONDS COMMAND [ARGUMENT...]
# Ends with the command's status; 124 when the time ran out or the command
# hung (it had the processor time of a whole movie, or its threads slept); 77
# with one "gave up" line on stdout when the time ran out while other
# processes held every processor it may use (see processor_wait.sh).
set -u
limit=$1
shift
. "$(dirname "$0")/processor_wait.sh"
"$@" &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT
# A two-second movie of the demo, encoder and leak check included, takes a few
# seconds of processor time under the sanitizers.
wait_for_player_end "$limit" 60000
case $? in
  0 | 1) trap - EXIT; wait "$pid"; exit ;;
esac
echo "$(basename "$0"): $* still ran after $limit s" >&2
exit 124
