#!/usr/bin/env bash
# The player's steady frame side by side with a build of another commit (the
# base), in a 1280x720 host window (the screen saver inside its daemon's
# window, --root) and full screen (/s), with 4x multisampling and without,
# calm and busy, under Xvfb with Mesa's software renderer. ROUNDS (7) rounds,
# each running every case once with the two players one after the other
# (which one first alternates), so that a shared, noisy machine weighs on
# both alike. The player runs on PLAYER_CPUS (default 4), the X server on
# SERVER_CPUS (default 5); busy puts BUSY_LOOPS (6) endless loops at normal
# priority on each server CPU, as a busy machine (a load of 6 or more a CPU)
# shares the X server's CPUs: every wait for the server is then a wait for
# the scheduler. (The player, at idle priority, would get nothing at all on a
# CPU loaded so.)
# A run: WARMUP (4) seconds from the start are left out (the start-up is
# saver_bench.sh's), then STEADY (16) seconds are read once a second: the
# frames presented, the player's CPU (user + system of every thread) and the
# X server's. Figures per case: for each player the median frames and CPU per
# frame with their range over the rounds, the X server's CPU per frame, the
# fewest frames in any 15 s of a run; then the player against the base, round
# by round: the median of the ratios and their range.
# Goals, per case: CPU per frame at most the base's (median ratio <= 1.0),
# frames at least the base's (median ratio >= 1.0), and no 15 s with fewer
# than a tenth of the player's median frames in 15 s.
#
#   bash bench/orvanta/steady_bench.sh BASE [ORVANTA] [DEMO] [PRISMADEL_REG]
# BASE is a commit (built once, the player alone, into build/base-COMMIT with
# the release settings) or the path of another orvanta program. The other
# defaults come from the release build tree (build/release). LOADS ("calm
# busy"), PLACES ("host full") and QUALITIES ("4x 1x") pick cases. Needs Xvfb
# (xvfb-run), x11-utils, xdotool and a C compiler; not run in CI.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/release
base=${1:?usage: steady_bench.sh BASE-COMMIT-OR-PROGRAM [ORVANTA] [DEMO] [PRISMADEL_REG]}
orvanta=${2:-$build/player/orvanta/orvanta}
demo=${3:-$build/Templates/Demos/Test.pmdlit}
reg=${4:-$build/tools/prismadel-reg/prismadel-reg}
for f in "$orvanta" "$reg"; do [ -x "$f" ] || { echo "missing $f (build the release tree)"; exit 1; }; done
[ -f "$demo" ] || { echo "no demo document $demo"; exit 1; }
. "$root/bench/orvanta/base_player.sh"
base_player "$base" || exit 1
base=$base_program
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
player_cpus=${PLAYER_CPUS:-4}
server_cpus=${SERVER_CPUS:-5}

cc -shared -fPIC -O2 -o "$work/frames.so" "$root/bench/orvanta/frame_count.c" -ldl || exit 1

export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_NO_MESSAGE_BOXES=1 \
  BENCH_WORK=$work BENCH_LIB=$root/bench/orvanta BENCH_NEW=$(realpath "$orvanta") BENCH_BASE=$(realpath "$base") BENCH_REG=$(realpath "$reg") \
  BENCH_PLAYER_CPUS=$player_cpus BENCH_SERVER_CPUS=$server_cpus BENCH_BUSY_LOOPS=${BUSY_LOOPS:-6} \
  BENCH_ROUNDS=${ROUNDS:-7} BENCH_WARMUP=${WARMUP:-4} BENCH_STEADY=${STEADY:-16} \
  BENCH_LOADS=${LOADS:-calm busy} BENCH_PLACES=${PLACES:-host full} BENCH_QUALITIES=${QUALITIES:-4x 1x}
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel"
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"
echo "player: $orvanta"
echo "base:   $base"

cat >"$work/run.py" <<'PY'
import os, statistics, subprocess, sys, time
sys.path.insert(0, os.environ["BENCH_LIB"])
from host_window import open_host

env = os.environ
work, player_cpus, server_cpus = env["BENCH_WORK"], env["BENCH_PLAYER_CPUS"], env["BENCH_SERVER_CPUS"]
rounds, warmup, steady = int(env["BENCH_ROUNDS"]), float(env["BENCH_WARMUP"]), int(env["BENCH_STEADY"])
players = [("player", env["BENCH_NEW"]), ("base", env["BENCH_BASE"])]
ticks = os.sysconf("SC_CLK_TCK")
# The readings on time beside the busy loops; what this starts runs at normal priority.
try:
    os.sched_setscheduler(0, os.SCHED_FIFO | os.SCHED_RESET_ON_FORK, os.sched_param(10))
except OSError:
    pass

def cpu_of(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks

def frames_of(path):
    try:
        with open(path, "rb") as f:
            data = f.read(8)
        return int.from_bytes(data, "little") if len(data) == 8 else 0
    except OSError:
        return 0

def cpu_list(text):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += range(int(a), int(b or a) + 1)
    return out

def samples(q):
    for n in ("W", "FS"):
        subprocess.run([env["BENCH_REG"], "set", r"HKCU\Software\Vexmora\Prismadel\Settings\ScreenSaver",
                        f"QualityMultiSampleType{n}", "dword:0000000" + ("4" if q == "4x" else "0")],
                       stdout=subprocess.DEVNULL, check=True)

# The X server: the process that owns the display's socket.
display = env["DISPLAY"].lstrip(":").split(".")[0]
xserver = None
for pid in os.listdir("/proc"):
    if pid.isdigit():
        try:
            cmd = open(f"/proc/{pid}/cmdline").read().split("\0")
        except OSError:
            continue
        if cmd and os.path.basename(cmd[0]) == "Xvfb" and f":{display}" in cmd:
            xserver = int(pid)

host, win = open_host("1280x720+0+0", "bench-host", quiet=True)
if not win:
    sys.exit("no host window")

# A run that ended early or drew nothing in its steady window says what it saw:
# the frames before and in the window, how the player ended, the host window's
# state and the end of what the player wrote.
def cpu_busy(cpus):
    busy = 0
    with open("/proc/stat") as f:
        for line in f:
            name, *fields = line.split()
            if name in {f"cpu{c}" for c in cpus}:
                busy += sum(int(v) for i, v in enumerate(fields[:8]) if i not in (3, 4))  # not idle, iowait
    return busy / ticks

def explain(program, place, trace, status, others):
    state = subprocess.run(["xwininfo", "-id", win], capture_output=True, text=True).stdout
    state = " ".join(l.strip() for l in state.splitlines() if "Map State" in l or "geometry" in l)
    with open(f"{work}/run.err", errors="replace") as f:
        said = f.read().strip().splitlines()[-5:]
    print(f"  ! {program} {place}: {len(trace)} readings, frames at the start of the window "
          f"{trace[0][0] if trace else '-'}, at its end {trace[-1][0] if trace else '-'}, "
          f"ended with {status}; host window {win}: {state or 'gone'}", flush=True)
    if len(trace) > 1:
        # A player at idle priority gets nothing while another process wants its CPU.
        print(f"  !   in the window the player had {trace[-1][1] - trace[0][1]:.2f} s of CPU; CPUs {player_cpus} "
              f"were busy {others:.2f} s in all", flush=True)
    for line in said:
        print(f"  !   {line}", flush=True)

# One run; returns (frames, player CPU s, X server CPU s, fewest frames in 15 s) of the steady window.
def run(program, place, quality):
    count = f"{work}/frames"
    if os.path.exists(count):
        os.remove(count)
    e = dict(env, FRAME_COUNT_FILE=count, LD_PRELOAD=f"{work}/frames.so", XSCREENSAVER_WINDOW=win)
    argv = [program, "--root"] if place == "host" else [program, "/s"]
    with open(f"{work}/run.err", "wb") as err:
        child = subprocess.Popen(["taskset", "-c", player_cpus] + argv, env=e, stdout=subprocess.DEVNULL,
                                 stderr=err)
    time.sleep(warmup)
    trace = []
    busy0 = cpu_busy(cpu_list(player_cpus))
    start = time.monotonic()
    for i in range(steady + 1):
        while time.monotonic() < start + i:
            time.sleep(0.01)
        if child.poll() is not None:
            break
        trace.append((frames_of(count), cpu_of(child.pid), cpu_of(xserver) if xserver else 0.0))
    busy = cpu_busy(cpu_list(player_cpus)) - busy0
    child.terminate()
    try:
        child.wait(10)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
    frames = trace[-1][0] - trace[0][0] if trace else 0
    if len(trace) < steady + 1 or frames == 0:
        explain(program, place, trace, child.returncode, busy)
    if len(trace) < steady + 1:
        return None
    fewest = min(trace[i + 15][0] - trace[i][0] for i in range(len(trace) - 15)) if len(trace) > 15 else frames
    return frames, trace[-1][1] - trace[0][1], trace[-1][2] - trace[0][2], fewest

loads = env["BENCH_LOADS"].split()
places, qualities = env["BENCH_PLACES"].split(), env["BENCH_QUALITIES"].split()
results = {}
for load in loads:
    busy = []
    if load == "busy":
        busy = [subprocess.Popen(["taskset", "-c", str(c), "sh", "-c", "while :; do :; done"])
                for c in cpu_list(server_cpus) for _ in range(int(env["BENCH_BUSY_LOOPS"]))]
        time.sleep(1)
    try:
        for r in range(rounds):
            for place in places:
                for q in qualities:
                    samples(q)
                    # Which player goes first alternates with the round.
                    order = players if r % 2 == 0 else players[::-1]
                    for who, program in order:
                        got = run(program, place, q)
                        key = (load, place, q)
                        results.setdefault(key, {}).setdefault(who, []).append(got)
                        if env.get("VERBOSE") and got:
                            print(f"{load} {place} {q} round {r + 1} {who}: {got[0]} frames, {got[1]:.2f} s CPU, "
                                  f"X {got[2]:.2f} s, fewest in 15 s {got[3]}", flush=True)
    finally:
        for p in busy:
            p.kill()
host.kill()

def spread(values, fmt="{:.2f}"):
    if not values:
        return "-"
    return f"{fmt.format(statistics.median(values))} ({fmt.format(min(values))}-{fmt.format(max(values))})"

print(f"\nsteady window: {steady} s after {warmup:g} s, {rounds} rounds, player on CPUs {player_cpus}, X server "
      f"on {server_cpus} (busy: {env['BENCH_BUSY_LOOPS']} loops each); medians (range)")
all_met = True
for key, by in results.items():
    load, place, q = key
    print(f"== {place} {q}, {load}")
    for who in ("player", "base"):
        runs = [g for g in by.get(who, []) if g]
        lost = len(by.get(who, [])) - len(runs)
        frames = [g[0] for g in runs]
        per = [1000 * g[1] / g[0] for g in runs if g[0]]
        xper = [1000 * g[2] / g[0] for g in runs if g[0]]
        fewest = min((g[3] for g in runs), default=0)
        print(f"  {who:6} frames {spread(frames, '{:.0f}')}, CPU ms/frame {spread(per, '{:.1f}')}, "
              f"X server ms/frame {spread(xper, '{:.1f}')}, fewest frames in 15 s {fewest}"
              + (f", {lost} runs ended early" if lost else ""))
    pairs = [(a, b) for a, b in zip(by.get("player", []), by.get("base", [])) if a and b and a[0] and b[0]]
    cpu_ratio = [(a[1] / a[0]) / (b[1] / b[0]) for a, b in pairs if b[1] > 0]
    frame_ratio = [a[0] / b[0] for a, b in pairs]
    runs = [g for g in by.get("player", []) if g]
    median15 = statistics.median([g[0] * 15 / steady for g in runs]) if runs else 0
    fewest = min((g[3] for g in runs), default=0)
    cpu_ok = bool(cpu_ratio) and statistics.median(cpu_ratio) <= 1.0
    frames_ok = bool(frame_ratio) and statistics.median(frame_ratio) >= 1.0
    stall_ok = bool(runs) and len(runs) == len(by.get("player", [])) and median15 > 0 and fewest >= median15 / 10
    all_met = all_met and cpu_ok and frames_ok and stall_ok
    print(f"  player/base round by round: CPU per frame {spread(cpu_ratio)}x, frames {spread(frame_ratio)}x")
    print(f"  goal, CPU per frame at most the base's: {'met' if cpu_ok else 'missed'}")
    print(f"  goal, frames at least the base's: {'met' if frames_ok else 'missed'}")
    print(f"  goal, no 15 s under a tenth of the median's {median15:.0f} frames (fewest {fewest}): "
          f"{'met' if stall_ok else 'missed'}")
print("goals met" if all_met else "goals missed")
sys.exit(0 if all_met else 1)
PY
# -noreset: the server would otherwise reset whenever its last client leaves.
taskset -c "$server_cpus" xvfb-run -a -s "-screen 0 1280x720x24 -noreset" python3 "$work/run.py"
