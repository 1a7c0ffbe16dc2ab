# A new user's player, as installed, for a script that drives it: the player
# and the library beside it in $work/bin (linked where the file system allows),
# and a home, settings and data folders of their own under $work. Sourced by a
# test script that sets $orvanta, $library and $work.
mkdir -p "$work/bin" "$work/home"
for file in "$orvanta" "$library" "$library.sha256"; do
  ln "$file" "$work/bin/" 2>/dev/null || cp "$file" "$work/bin/"
done
export HOME=$work/home PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config \
  XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common NO_AT_BRIDGE=1
