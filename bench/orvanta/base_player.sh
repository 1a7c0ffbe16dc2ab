# Sourced by the benchmarks that run the player beside another build of it.
#   base_player BASE      (sets base_program, or says why not and returns 1)
# BASE is another orvanta program, or a commit whose player is built once, alone
# and with the release settings, into build/base-COMMIT of this checkout ($root).
base_player() {
  local commit tree
  if [ -x "$1" ]; then
    base_program=$(realpath "$1")
    return 0
  fi
  commit=$(git -C "$root" rev-parse --verify "$1^{commit}") || { echo "no commit or program $1"; return 1; }
  tree=$root/build/base-${commit:0:12}
  if [ ! -x "$tree/release/player/orvanta/orvanta" ]; then
    echo "== building the player of ${commit:0:12} in $tree"
    rm -rf "$tree/src"
    mkdir -p "$tree/src"
    git -C "$root" archive "$commit" | tar -x -C "$tree/src" || return 1
    cmake -S "$tree/src" -B "$tree/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$tree/configure.log" 2>&1 ||
      { cat "$tree/configure.log"; return 1; }
    cmake --build "$tree/release" --target orvanta >"$tree/build.log" 2>&1 || { tail -n 30 "$tree/build.log"; return 1; }
  fi
  base_program=$tree/release/player/orvanta/orvanta
}
