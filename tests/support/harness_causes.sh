#!/usr/bin/env bash
# After a CTest run that failed: names, one line each, the failed tests that
# gave up on something they do not test (their X server, the sanitizer
# runtime) rather than on the product, read from the run's own log.
#   harness_causes.sh BUILD_TREE
set -u
log=$1/Testing/Temporary/LastTest.log
failed=$1/Testing/Temporary/LastTestsFailed.log
[ -f "$log" ] && [ -f "$failed" ] || exit 0
awk -v failed="$failed" '
  BEGIN {
    while ((getline line < failed) > 0) { sub(/^[0-9]+:/, "", line); bad[line] = 1 }
  }
  # "12/300 Test: name" starts a test'"'"'s block of the log.
  /^[0-9]+\/[0-9]+ Test: / { name = $3; cause = ""; next }
  name == "" || cause != "" { next }
  /LeakSanitizer has encountered a fatal error|Tracer caught signal/ {
    cause = "the sanitizer runtime crashed while checking for leaks at the end (not a fault found in the product)"
  }
  /AddressSanitizer: CHECK failed|ThreadSanitizer: CHECK failed/ {
    cause = "the sanitizer runtime failed one of its own checks (not a fault found in the product)"
  }
  /^xvfb_run\.sh: gave up/ {
    cause = "its X server never answered, so the test did not run (not a fault found in the product)"
  }
  cause != "" && bad[name] { print "test: " name " gave up: " cause }
' "$log"
