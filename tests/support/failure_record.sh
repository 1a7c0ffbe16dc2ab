# Sourced by a walk on an X display. With PRISMADEL_TEST_FAILURES naming a
# folder (CMake names one under the build tree's Testing/ for each test),
#   record_failure WORDS
# keeps WORDS in that folder and, at the run's first failure, a picture of the
# screen as the failure found it: a failure seen once on a busy machine is
# kept for reading afterwards. The picture's path is printed.
failure_record=""
record_failure() {
  [ -n "${PRISMADEL_TEST_FAILURES:-}" ] || return 0
  mkdir -p "$PRISMADEL_TEST_FAILURES" || return 0
  local first=0
  if [ -z "$failure_record" ]; then
    failure_record=$PRISMADEL_TEST_FAILURES/$(date +%Y%m%d-%H%M%S)-$$
    first=1
  fi
  echo "$*" >>"$failure_record.txt"
  if [ "$first" = 1 ] && [ -n "${DISPLAY:-}" ] &&
    ffmpeg -nostdin -loglevel error -y -f x11grab -i "$DISPLAY" -frames:v 1 "$failure_record.png" \
      </dev/null >/dev/null 2>&1; then
    echo "The screen at the failure: $failure_record.png"
  fi
  return 0
}
