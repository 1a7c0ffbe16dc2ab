# Sourced by the player's end-to-end scripts: gives the player private
# settings, config, cache and data folders under $work, its trace on stderr and
# no message boxes, and the document $demo as screen-saver slot 1 and as the
# studio's preview. Needs $work and $demo.
export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_PLAYER_TRACE=1 \
  PRISMADEL_NO_MESSAGE_BOXES=1
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel" "$work/out"
unset XSCREENSAVER_WINDOW
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"
cp "$demo" "$work/cache/Vexmora/Prismadel/Preview.dat"
