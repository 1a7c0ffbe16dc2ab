#!/usr/bin/env bash
# SIGTERM while the player writes a settings value in its start-up (what the
# display can do, recorded on the first run), each flush to disk taking 30 s:
# the player leaves at once instead of waiting for the write; no value is half
# written (each reads whole or not at all, whatever the write left is a
# temporary file), and the next run records the values.
#   orvanta_quit_write.sh ORVANTA PRISMADEL_REG DEMO_DOCUMENT
set -uo pipefail
orvanta=$1 reg=$2 demo=$3
command -v cc >/dev/null || { echo "skipped: no C compiler for the flush's stand-in"; exit 77; }
work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private_player_env.sh"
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
cc -shared -fPIC -o "$work/slow_fsync.so" -x c - -ldl <<'C' || fail "cannot build the slow flush"
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>
int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  sleep(30);
  return real(fd);
}
C
# (The sanitizers' runtime then comes second in the list of libraries.)
LD_PRELOAD=$work/slow_fsync.so ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
  "$orvanta" "$demo" 2>"$log" &
pid=$!
# The first write of a value is under way once its temporary file is there.
for _ in $(seq 1 900); do
  [ -n "$(find "$work/registry" -name '*.tmp' 2>/dev/null)" ] && break
  kill -0 "$pid" 2>/dev/null || fail "ended before a settings write"
  sleep 0.1
done
[ -n "$(find "$work/registry" -name '*.tmp' 2>/dev/null)" ] || fail "no settings write within 90 s"
kill -TERM "$pid"
# Generous, but well within the flush's 30 s.
for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 15 s after SIGTERM: the quit waited for the settings write"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
grep -q "ended after [0-9]* frames (exit code 0)" "$log" || fail "no end line"
values_whole absent-allowed

# A run of its own records the values, the leftover of the abandoned write notwithstanding.
"$orvanta" "$demo" 2>"$log" &
pid=$!
for _ in $(seq 1 900); do
  grep -q "first frame drawn" "$log" && break
  kill -0 "$pid" 2>/dev/null || fail "the next run ended before its first frame"
  sleep 0.1
done
grep -q "first frame drawn" "$log" || fail "the next run drew no frame within 90 s"
kill -TERM "$pid"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "the next run's exit code $code"
values_whole
echo "ok"
