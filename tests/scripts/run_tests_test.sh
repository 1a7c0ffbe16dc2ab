#!/usr/bin/env bash
# scripts/run-tests on a stand-in tree of two tests, one that passes and one
# that always skips, named by an absolute path and by one relative to the
# checkout (as the test command names build/asan): the run's records go into
# that tree and nowhere in the checkout, the skip is named and run again, and
# the run fails, for a skip is not a pass.
#   run_tests_test.sh CHECKOUT
set -uo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL ($case): $*"; failed=1; }

for case in absolute relative; do
  tree=$work/$case
  mkdir -p "$tree"
  cat >"$tree/CTestTestfile.cmake" <<'TREE'
add_test(stand_in_passes "true")
add_test(stand_in_skips "sh" "-c" "echo 'gave up: nothing to run on'; exit 77")
set_tests_properties(stand_in_skips PROPERTIES SKIP_RETURN_CODE 77)
TREE
  named=$tree
  [ "$case" = relative ] && named=$(realpath --relative-to="$root" "$tree")
  said=$(bash "$root/scripts/run-tests" "$named" 2>&1)
  status=$?
  [ "$status" -ne 0 ] || fail "the run passed with a test that skips every time"
  grep -q '^test: stand_in_skips skipped again' <<<"$said" || fail "the skip was not run again: $said"
  for record in results.xml again.xml Temporary/LastTest.log; do
    [ -f "$tree/Testing/$record" ] || fail "no $record in the tree"
  done
  grep -q 'name="stand_in_passes"' "$tree/Testing/results.xml" 2>/dev/null || fail "the tree's results.xml is not this run's"
  # Where a path pasted after the checkout's would have put them.
  stray=$root/${tree#/}
  [ -e "$stray" ] && fail "records written under the checkout: $stray"
done
# What a failed case left in the checkout goes, with the folders made for it.
stray=$root/${work#/}
if [ -e "$stray" ]; then
  rm -rf "$stray"
  (cd "$root" && rmdir -p --ignore-fail-on-non-empty "$(dirname "${work#/}")")
fi
exit $failed
