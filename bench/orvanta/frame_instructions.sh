#!/usr/bin/env bash
# The work of the screen saver's steady frame in a 1280x720 host window (the
# daemon's window, --root), counted in instructions, which no load on the
# machine changes: the player and the players given beside it run under
# callgrind, which closes a count at every frame shown (the MIT-SHM image put
# into the window), all threads together (the software renderer's too). Each
# program runs SECONDS (300) under Xvfb with Mesa's software renderer, one
# after the other on CPU (4), the X server on SERVER_CPU (5). The first frame
# (the start-up) and the next SKIP (3) are left out; FRAMES (60) frames are
# counted after them. The scene moves with the clock, so a frame's work
# follows the moment it shows: the programs' frame N show about the same
# moment only while they draw at about the same rate, which callgrind holds
# alike for every build of the player. Figures per program: instructions per
# frame, median (range) and mean over the frames counted, and the mean against
# the first program's.
#
#   bash bench/orvanta/frame_instructions.sh [ORVANTA] [OTHER...]
# ORVANTA defaults to the release build tree's (build/release); each OTHER is
# another orvanta program or a commit (built as steady_bench.sh builds its
# base). QUALITY (4x) is the multisampling, "4x" or "1x". Needs valgrind,
# Xvfb (xvfb-run), x11-utils and xdotool; not run in CI.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/release
orvanta=${1:-$build/player/orvanta/orvanta}
demo=$build/Templates/Demos/Test.pmdlit
reg=$build/tools/prismadel-reg/prismadel-reg
for f in "$orvanta" "$reg"; do [ -x "$f" ] || { echo "missing $f (build the release tree)"; exit 1; }; done
[ -f "$demo" ] || { echo "no demo document $demo"; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is missing"; exit 1; }
programs=("$(realpath "$orvanta")")
. "$root/bench/orvanta/base_player.sh"
for other in "${@:2}"; do
  base_player "$other" || exit 1
  programs+=("$base_program")
done
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
seconds=${SECONDS_EACH:-300}
cpu=${CPU:-4}
server_cpu=${SERVER_CPU:-5}
quality=${QUALITY:-4x}

export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_NO_MESSAGE_BOXES=1
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel"
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"
samples=$([ "$quality" = 4x ] && echo 4 || echo 0)
for n in W FS; do
  "$reg" set 'HKCU\Software\Vexmora\Prismadel\Settings\ScreenSaver' "QualityMultiSampleType$n" "dword:0000000$samples" \
    >/dev/null || exit 1
done

# One program: its counts into $work/N/.
cat >"$work/run.sh" <<'RUN'
program=$1 out=$2
mkdir -p "$out"
xmessage -geometry 1280x720+0+0 -name frame-instructions host 2>/dev/null &
host=$!
win=
for _ in $(seq 100); do
  win=$(xdotool search --classname frame-instructions 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no host window"; kill $host; exit 1; }
XSCREENSAVER_WINDOW=$win taskset -c "$CPU" valgrind --tool=callgrind --dump-before=XShmPutImage --dump-instr=no \
  --dump-line=no --callgrind-out-file="$out/cg.%p" "$program" --root 2>"$out/err" &
player=$!
sleep "$SECONDS_EACH"
kill -TERM $player
wait $player
kill $host
RUN
for i in "${!programs[@]}"; do
  echo "== ${programs[$i]}: $seconds s under callgrind"
  CPU=$cpu SECONDS_EACH=$seconds taskset -c "$server_cpu" xvfb-run -a -s "-screen 0 1280x720x24 -noreset" \
    bash "$work/run.sh" "${programs[$i]}" "$work/$i" || exit 1
done

python3 - "$work" "${SKIP:-3}" "${FRAMES:-60}" "${programs[@]}" <<'PY'
import glob, statistics, sys
work, skip, count, programs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
first = None
ok = True
for i, program in enumerate(programs):
    per = {}
    for path in glob.glob(f"{work}/{i}/cg.*.*"):
        with open(path) as f:
            for line in f:
                if line.startswith("summary:"):
                    per[int(path.rsplit(".", 1)[1])] = int(line.split()[1])
                    break
    # Dump 1 ends at the first frame shown (the start-up); dump n > 1 is the
    # frame between two shown.
    frames = [per[n] / 1e6 for n in sorted(per) if n > 1 + skip][:count]
    if len(frames) < count:
        print(f"{program}: {len(frames)} frames after the first {skip + 1}, fewer than {count} (SECONDS_EACH longer?)")
        ok = False
        continue
    mean = statistics.mean(frames)
    if i == 0:
        first = mean
    print(f"{program}: M instructions per frame over frames {skip + 2}-{skip + 1 + count}: "
          f"median {statistics.median(frames):.1f} ({min(frames):.1f}-{max(frames):.1f}), mean {mean:.1f}"
          + (f", {mean / first:.3f}x the first's" if first and i > 0 else ""))
sys.exit(0 if ok else 1)
PY
