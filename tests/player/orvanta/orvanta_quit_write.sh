#!/usr/bin/env bash
# SIGTERM while the player writes a settings value in its start-up (what the
# display can do, recorded on the first run), each flush to disk taking 30 s:
# the player leaves at once instead of waiting for the write; no value is half
# written (each reads whole or not at all, whatever the write left is a
# temporary file), and the next run records the values.
#   orvanta_quit_write.sh ORVANTA PRISMADEL_REG DEMO_DOCUMENT SLOW_FSYNC
# SLOW_FSYNC: the library whose fsync takes 30 s (slow_fsync.c, built with the tree)
set -uo pipefail
orvanta=$1 reg=$2 demo=$3 slow_fsync=$4
work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private_player_env.sh"
. "$(dirname "$0")/../../support/processor_wait.sh"
log=$work/stderr.txt
fail() { echo "FAIL: $*"; echo "--- orvanta's output:"; cat "$log"; exit 1; }
key='HKCU\Software\Vexmora\Prismadel\Settings'
names="D3DCAP-FormatFS D3DCAP-MultiSampleTypesFS"

# Each value reads whole (a dword) or is not there at all.
values_whole() {
  local name out
  for name in $names; do
    out=$("$reg" get "$key" "$name" 2>&1)
    case $out in
      "\"$name\"=dword:"*) ;;
      *"no such key or value"*) [ "$1" = absent-allowed ] || fail "no value $name after a whole run" ;;
      *) fail "value $name is not whole: $out" ;;
    esac
  done
}

# Every flush to disk takes 30 s.
# (The sanitizers' runtime then comes second in the list of libraries.)
LD_PRELOAD=$slow_fsync ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
  "$orvanta" "$demo" 2>"$log" &
pid=$!
# The first write of a value is under way once its temporary file is there.
writing() { [ -n "$(find "$work/registry" -name '*.tmp' 2>/dev/null)" ]; }
# The write comes during start-up, at normal priority.
player_wait "a settings write" 150 "$processor_budget_start_ms" writing
case $? in
  1) fail "ended before a settings write" ;;
  2) fail "no settings write within 150 s" ;;
esac
kill -TERM "$pid"
# Generous, but well within the flush's 30 s.
wait_until 15 player_ended || fail "still running 15 s after SIGTERM: the quit waited for the settings write"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
grep -q "ended after [0-9]* frames (exit code 0)" "$log" || fail "no end line"
values_whole absent-allowed

# A run of its own records the values, the leftover of the abandoned write notwithstanding.
"$orvanta" "$demo" 2>"$log" &
pid=$!
wait_for_player "first frame drawn" 150 "$processor_budget_start_ms"
case $? in
  1) fail "the next run ended before its first frame" ;;
  2) fail "the next run drew no frame within 150 s" ;;
esac
kill -TERM "$pid"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "the next run's exit code $code"
values_whole
echo "ok"
