#!/usr/bin/env bash
# Runs a command that draws at idle priority (the player) for at most SECONDS,
# its input and output passed through.
#   run_or_give_up.sh [--progress FOLDER] SECONDS COMMAND [ARGUMENT...]
# Ends with the command's status; 124 when the time ran out or the command
# hung (it had the processor time of a whole movie, or its threads slept); 77
# with one "gave up" line on stdout when the time ran out while other
# processes held every processor it may use (see processor_wait.sh).
# --progress: the command writes a movie into FOLDER, and its progress is
# watched there: a run that spends a frame's processor time without the movie
# growing hangs, so a player that spins fails even where it gets little
# processor time, and a starved one gives up only once it has written frames.
set -u
folder=""
if [ "${1:-}" = --progress ]; then
  folder=$2
  shift 2
fi
limit=$1
shift
. "$(dirname "$0")/processor_wait.sh"

# The files in the folder with their sizes; their change is progress. The
# movie's hidden temporary file is made empty, gets its header, then grows a
# few frames at a time; the start-up's budget lasts until it grows past its
# header (the first frames, the GL driver compiling its programs), and the movie
# is renamed into place at its end (the end's budget: teardown and leak check).
seen="" header=""
movie_grew() {
  local now size
  now=$(cd "$folder" 2>/dev/null && stat -c '%n %s' -- .[!.]* * 2>/dev/null)
  [ "$now" != "$seen" ] || return 1
  seen=$now
  if [ -n "$now" ] && ! grep -q '^\.' <<<"$now"; then
    progress_budget_ms=$processor_budget_end_ms
    return 0
  fi
  size=${now##* }
  [ -n "$header" ] || { [ "${size:-0}" -gt 0 ] 2>/dev/null && header=$size; }
  if [ -n "$header" ] && [ "$size" != "$header" ]; then
    progress_budget_ms=$processor_budget_frames_ms
  else
    progress_budget_ms=$processor_budget_start_ms
  fi
}

"$@" &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT
if [ -n "$folder" ]; then
  player_progress=movie_grew
  player_wait "a frame written or its end" "$limit" "$processor_budget_start_ms" player_ended
else
  # A two-second movie of the demo, encoder and leak check included, takes a
  # few seconds of processor time under the sanitizers.
  wait_for_player_end "$limit" 60000
fi
case $? in
  0 | 1) trap - EXIT; wait "$pid"; exit ;;
esac
echo "$(basename "$0"): $* still ran after $limit s" >&2
exit 124
