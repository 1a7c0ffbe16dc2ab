#!/usr/bin/env bash
# The studio, once its first window shows, holds no GL driver: it draws with
# cairo only, and a software driver the toolkit would load when the display
# opens keeps about 50 MB resident, enough to take the studio past its memory
# goal while it decodes a large photo.
#   halvestra_gl_driver.sh HALVESTRA      (on an X display)
set -uo pipefail
program=$1
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home"
export HOME=$work/home PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config \
  XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common NO_AT_BRIDGE=1 \
  PRISMADEL_NO_MESSAGE_BOXES=1
unset GDK_GL
. "$(dirname "$0")/../../../support/window_checks.sh"
"$program" >"$work/out.txt" 2>&1 & pid=$!
if [ -z "$(window . 120)" ]; then
  echo "FAIL: no window of the studio was shown; its output:"; cat "$work/out.txt"; exit 1
fi
drivers=$(grep -E '_dri\.so|libLLVM|libGLX_mesa' "/proc/$pid/maps" | awk '{print $6}' | sort -u)
if [ -n "$drivers" ]; then
  echo "FAIL: the studio holds a GL driver:"; echo "$drivers"; exit 1
fi
echo "the studio holds no GL driver"
