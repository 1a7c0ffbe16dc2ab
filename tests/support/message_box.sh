# Sourced by tests that start a program whose start shows a message box on the
# test's X display (tests/support/xvfb_run.sh).
#
#   run_with_box WHAT OUTPUT COMMAND...
#       runs COMMAND (at most 60 s, its output to the file OUTPUT), closes the
#       box its program shows with Return and returns COMMAND's status. No
#       box within 30 s: says so in a FAIL line naming WHAT and sets the
#       caller's failed=1; the program then ends by the time limit. With
#       BOX_GEOMETRY set to a file, the box's place and size as the X server
#       has them (xdotool getwindowgeometry --shell) are written there first.
. "$(dirname "${BASH_SOURCE[0]}")/processor_wait.sh"

run_with_box() {
  local what=$1 output=$2
  shift 2
  timeout -k 10 60 "$@" >"$output" 2>&1 &
  local pid=$! program="" box
  # The program is the time limit's child.
  program_started() { program=$(pgrep -P "$pid" -n); }
  wait_until 10 program_started
  box=$(timeout -k 10 30 xdotool search --sync --onlyvisible --pid "${program:-0}" 2>/dev/null | head -1)
  if [ -z "$box" ]; then
    echo "FAIL ($what): no message box"
    failed=1
  else
    [ -z "${BOX_GEOMETRY:-}" ] || xdotool getwindowgeometry --shell "$box" >"$BOX_GEOMETRY"
    xdotool windowfocus --sync "$box" key Return
  fi
  wait "$pid"
}
