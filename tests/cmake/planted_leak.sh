#!/usr/bin/env bash
# Runs planted_leak for one toolkit and passes only when the leak check at its
# exit reported the planted block, beneath the toolkit's own frames, and
# nothing else (the toolkit's one-off allocations stay suppressed).
#   planted_leak.sh PROGRAM KIND MODULE...
# MODULE: a part of a library's file name that a frame of the planted block's
# stack must name (the toolkit's dispatch it was called from).
set -u
program=$1 kind=$2
shift 2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$program" "$kind" >"$out" 2>&1
code=$?
# The planted block's report: from its first line to the blank line after its stack.
block=$(awk '/^Direct leak of 5555 byte\(s\)/ { on = 1 } on && /^$/ { exit } on { print }' "$out")
fail() { echo "FAIL ($kind): $*"; echo "--- output (exit code $code):"; cat "$out"; exit 1; }
[ "$code" -ne 0 ] || fail "the run ended well: the planted leak was not reported"
[ -n "$block" ] || fail "no report of the planted 5555-byte block"
grep -q "PlantLeak" <<<"$block" || fail "the 5555-byte report does not name PlantLeak"
for module in "$@"; do
  grep -q "$module" <<<"$block" || fail "the planted block's stack has no frame of $module: not planted under it"
done
grep -q "^SUMMARY: AddressSanitizer: 5555 byte(s) leaked in 1 allocation(s)\.$" "$out" ||
  fail "more than the planted block was reported"
echo "ok ($kind): the planted leak was reported, beneath $*, and nothing else"
