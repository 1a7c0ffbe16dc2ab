#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR prefix and plays the installed
# demo document from there: the movie of it without a display and, when a
# display is there, the demo in a window. Nothing may come from the build tree
# (its settings tool is copied out first).
# With a display it also plays relative names from the folder they lie in, as
# the README tells a user to: a document, a playlist in a sub-folder, ./name.
#   orvanta_install.sh BUILD_DIR SMOKE_SCRIPT MOVIE_SCRIPT PLAYLIST_WRITER
set -uo pipefail
build=$1 smoke=$2 movie=$3 writer=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/prismadel-test
DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 ||
  { cat "$work/install.txt"; echo "FAIL: install"; exit 1; }
installed=$work/root$prefix
for f in bin/orvanta lib/prismadel/orvanta lib/prismadel/libprismadel-movie.so \
  lib/prismadel/Templates/Demos/Test.pmdlit lib/prismadel/Gallery share/xscreensaver/config/orvanta.xml; do
  [ -e "$installed/$f" ] || { echo "FAIL: $f is not installed"; exit 1; }
done
# The loaded libraries' digests, of the installed files (the install rewrites their run paths).
(cd "$installed/lib/prismadel" && sha256sum --check --quiet libmendrix.so.sha256 libprismadel-movie.so.sha256) ||
  { echo "FAIL: the installed libraries and their digests differ"; exit 1; }
demo=$installed/lib/prismadel/Templates/Demos/Test.pmdlit
# A step that gave up (its player got no processor, see processor_wait.sh)
# makes the test give up, unless another step failed.
status=0 gave_up=0
step() {
  "$@"
  case $? in
    0) ;;
    77) gave_up=1 ;;
    *) status=1 ;;
  esac
}
reg=$work/prismadel-reg
cp "$build/tools/prismadel-reg/prismadel-reg" "$reg"
# From a folder of its own: the program finds its files beside itself.
cd "$work"
ORVANTA_KEEP_LOG=$work/movie.log step bash "$movie" "$installed/bin/orvanta" "$reg" "$demo" headless
# The demo's picture came from the installed gallery.
[ "$gave_up" = 1 ] || grep -q "$installed/lib/prismadel/Gallery/" "$work/movie.log" ||
  { echo "FAIL: the installed gallery was not used"; status=1; }
grep "$build" "$work/movie.log" && { echo "FAIL: the installed program read the build tree"; status=1; }
# The movie encoder's libraries come with the module, never with the program.
ldd "$installed/lib/prismadel/orvanta" | grep -E 'libav(codec|format|util)|libswscale' &&
  { echo "FAIL: the player links the movie encoder's libraries"; status=1; }
# Nor does it start with the libraries few runs need: downloads load libcurl,
# the download cache libcrypto, news feeds libxml2 and BMP and TGA pictures
# SDL2_image (with libtiff and libwebp) when they first need them.
ldd "$installed/lib/prismadel/orvanta" | grep -E 'libcurl|libcrypto|libxml2|libicu|libSDL2_image|libtiff|libwebp' &&
  { echo "FAIL: the player links a library only some runs need"; status=1; }
# A damaged, then a missing module: a clear message, no crash, no movie.
module=$installed/lib/prismadel/libprismadel-movie.so
mv "$module" "$work/module.so"
echo "not a library" >"$module"
step bash "$movie" "$installed/bin/orvanta" "$reg" "$demo" bad-module
rm "$module"
step bash "$movie" "$installed/bin/orvanta" "$reg" "$demo" bad-module
mv "$work/module.so" "$module"
if [ -n "${DISPLAY:-}" ]; then
  step bash "$smoke" "$installed/bin/orvanta" "$demo" play
  shows=$work/shows
  mkdir -p "$shows/sub"
  cp "$demo" "$shows/show.pmdli"
  "$writer" "$shows/sub/list.pmdliq" "$shows/show.pmdli" || { echo "FAIL: no playlist written"; exit 1; }
  play_from_shows() { (cd "$shows" && bash "$smoke" "$installed/bin/orvanta" "$1" play-start); }
  for name in show.pmdli sub/list.pmdliq ./show.pmdli; do
    step play_from_shows "$name"
  done
fi
[ "$status" = 0 ] && [ "$gave_up" = 1 ] && exit 77
exit $status
