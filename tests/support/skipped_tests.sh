#!/usr/bin/env bash
# Names the tests a CTest run skipped and why, one line each ("NAME<TAB>REASON"),
# read from the run's JUnit file (ctest --output-junit). The reason is the
# test's own line that says it gave up or skipped, else what CTest gives.
#   skipped_tests.sh JUNIT_FILE
set -u
[ -f "$1" ] || exit 0
awk '
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "'"'"'", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  function done() {
    if (name != "" && skipped) {
      if (reason == "") reason = ctest
      print name "\t" reason
    }
    name = ""; skipped = 0; reason = ""; ctest = ""; next_is_reason = 0
  }
  /<testcase / {
    done()
    if (match($0, /name="[^"]*"/)) name = unescape(substr($0, RSTART + 6, RLENGTH - 7))
    skipped = $0 ~ /status="notrun"/
    next
  }
  /<\/testcase>/ { done(); next }
  !skipped { next }
  /<skipped message="/ {
    if (match($0, /message="[^"]*"/)) ctest = unescape(substr($0, RSTART + 9, RLENGTH - 10))
  }
  # A script that gave up says so in one line; GoogleTest prints "Skipped"
  # and the test'"'"'s message on the next line.
  reason == "" && /gave up: / { line = unescape($0); sub(/.*<system-out>/, "", line); reason = line; next }
  next_is_reason { reason = unescape($0); next_is_reason = 0; next }
  reason == "" && /: Skipped$/ { next_is_reason = 1 }
  END { done() }
' "$1"
