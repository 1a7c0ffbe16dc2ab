#!/usr/bin/env bash
# How fast the player leaves on SIGTERM while every CPU it may use is busy with
# other programs (one endless loop at normal priority per CPU, pinned beside
# it): the play, full-screen preview, test, preview-in-window and screen-saver
# modes under Xvfb and the headless movie, ROUNDS (8) runs each, the signal at
# a random moment between 0.1 s and 3 s after the program has shown its first
# frame and lowered itself (its main thread at idle priority: the player from
# its second frame on, a peer after its first swap), the same for every mode
# and peer in a round: every program is signalled at the same stage, none in
# its start-up, which at normal priority would end sooner. The modes: play,
# previewFS, t, previewW (the preview in a window of its own), p (inside
# another program's window), s, window-id and root (the screen saver inside
# its daemon's window, given on the command line and in XSCREENSAVER_WINDOW),
# movie (headless) and movieW (the movie with its window on the display).
# Two more end as their user does, at a random moment up to 1 s after that
# stage: a played file by Escape (play:Escape), the screen saver by the mouse
# (s:mouse); their time runs from the input's delivery to the X server.
# Figures per mode: the time from the signal to the exit (median, maximum),
# the CPU the process spent after the signal (a task clock on each of its
# threads from the signal to the exit: perf, so run it as root or with
# perf_event_paranoid at most 1), and the exit statuses. MODES (default all)
# picks modes by name, e.g. MODES="play movie"; VERBOSE=1 prints every run. A
# run that spent more than 20 ms of CPU after the signal is always printed,
# with the threads that used it.
# Goals: in every mode a median and a maximum at most the lowered drawing
# peers' (the faster one's); at most 20 ms of the player's own CPU (its
# threads) after the signal. The memory releaser's (the player's child that
# frees its memory once it has ended: the bench is its subreaper and reaps it
# too) is shown beside it, apart. The load runs in the player's own session, so the kernel's
# session groups share nothing out between them.
# Peers, lowered as the player lowers itself: XScreenSaver's gltext and
# glslideshow in a window, run as the daemon runs them, started at normal
# priority and moved, every thread of theirs, to idle priority after their
# first presented frame (a preload does it); and an endless shell loop at idle
# priority, which needs no work at all to end.
#
#   bash bench/orvanta/quit_bench.sh [ORVANTA] [DEMO] [PRISMADEL_REG]
# CPUS (default 6,7) are the CPUs the player and the load share ("all": every
# CPU of the machine, each loaded). Defaults come from the release build tree
# (build/release). Needs Xvfb (xvfb-run), x11-utils, libxtst6 and xdotool; not run in CI.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/release
orvanta=${1:-$build/player/orvanta/orvanta}
demo=${2:-$build/Templates/Demos/Test.pmdlit}
reg=${3:-$build/tools/prismadel-reg/prismadel-reg}
for f in "$orvanta" "$reg"; do [ -x "$f" ] || { echo "missing $f (build the release tree)"; exit 1; }; done
[ -f "$demo" ] || { echo "no demo document $demo"; exit 1; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
cpus=${CPUS:-6,7}
[ "$cpus" = all ] && cpus=0-$(($(nproc) - 1))

export PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common PRISMADEL_NO_MESSAGE_BOXES=1 \
  PRISMADEL_PLAYER_TRACE=1 BENCH_WORK=$work BENCH_LIB=$root/bench/orvanta BENCH_ORVANTA=$(realpath "$orvanta") BENCH_DEMO=$(realpath "$demo") \
  BENCH_CPUS=$cpus BENCH_ROUNDS=${ROUNDS:-8} BENCH_MODES=${MODES:-} BENCH_HACKS=/usr/libexec/xscreensaver
mkdir -p "$work/common" "$work/cache/Vexmora/Prismadel" "$work/data/Vexmora/Prismadel" "$work/out"
# Lowers every thread of a peer to idle priority after its first presented
# frame, and any thread it starts later (as the player's frame path does).
cat >"$work/lower.c" <<'LOWER'
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <sched.h>
#include <stdlib.h>
static void lower(void) {
  static long frames;
  if (++frames % 30 != 1) return;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return;
  struct sched_param param = {0};
  for (struct dirent* e; (e = readdir(dir));) {
    if (e->d_name[0] != '.') sched_setscheduler(atoi(e->d_name), SCHED_IDLE, &param);
  }
  closedir(dir);
}
void glXSwapBuffers(void* display, unsigned long drawable) {
  static void (*real)(void*, unsigned long);
  if (!real) real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
  real(display, drawable);
  lower();
}
unsigned eglSwapBuffers(void* display, void* surface) {
  static unsigned (*real)(void*, void*);
  if (!real) real = (unsigned (*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
  unsigned ok = real(display, surface);
  lower();
  return ok;
}
LOWER
cc -shared -fPIC -O2 -o "$work/lower.so" "$work/lower.c" -ldl || exit 1
cp "$demo" "$work/data/Vexmora/Prismadel/ScreenSaver1.pmdli"
cp "$demo" "$work/cache/Vexmora/Prismadel/Preview.dat"
key='HKCU\Software\Vexmora\Prismadel\Settings\Movie'
"$reg" set "$key" FileName "\"$work/out/bench.wmv\"" >/dev/null
"$reg" set "$key" SizeWidth dword:00000140 >/dev/null
"$reg" set "$key" SizeHeight dword:000000f0 >/dev/null
"$reg" set "$key" Length dword:0000012c >/dev/null

cat >"$work/run.py" <<'PY'
import ctypes, os, random, signal, statistics, struct, subprocess, sys, time
sys.path.insert(0, os.environ["BENCH_LIB"])
from host_window import open_host

# The memory releaser comes back to this process when the player ends.
ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER

# Reaps the memory releaser of an ended player (now this process's child) and
# returns its CPU seconds: it sleeps until the player has ended, so all of it
# comes after the signal.
def reap_releaser():
    me = os.getpid()
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        for line in open(f"/proc/{me}/task/{me}/children").read().split():
            try:
                if open(f"/proc/{line}/comm").read().strip() == "orvanta-release":
                    _, _, ru = os.wait4(int(line), 0)
                    return ru.ru_utime + ru.ru_stime
            except (OSError, ChildProcessError):
                pass
        time.sleep(0.01)
    return 0.0

work, orvanta, demo = os.environ["BENCH_WORK"], os.environ["BENCH_ORVANTA"], os.environ["BENCH_DEMO"]
cpus, rounds = os.environ["BENCH_CPUS"], int(os.environ["BENCH_ROUNDS"])

def cpu_list(text):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += range(int(a), int(b or a) + 1)
    return out

# The CPU after the signal, counted by a task clock (perf) on each thread of
# the process, opened just before the signal and read at the exit: exact,
# also for a thread on a CPU at that moment, whose time the process's CPU
# clock and /proc show only up to the last scheduler tick (4 ms here), and
# with the threads that used it. A thread started later is counted from when
# the wait sees it. The task clock stops before a thread's own exit frees the
# memory: the player's memory releaser frees it and counts whole (its rusage);
# a peer frees its own, so a peer's figure is its exit's rusage against its
# CPU clock before the signal, which may include up to a tick of each thread
# then on a CPU. Where perf is refused the player's figure is taken so too.
libc = ctypes.CDLL(None, use_errno=True)
PERF_EVENT_OPEN = {"x86_64": 298, "aarch64": 241}.get(os.uname().machine, -1)

def task_clock(tid):
    attr = bytearray(128)  # struct perf_event_attr: software event, its size, the task clock
    struct.pack_into("IIQ", attr, 0, 1, len(attr), 1)
    return libc.syscall(PERF_EVENT_OPEN, ctypes.create_string_buffer(bytes(attr), len(attr)), int(tid), -1, -1,
                        8) if PERF_EVENT_OPEN > 0 else -1  # PERF_FLAG_FD_CLOEXEC

class AfterSignal:
    def __init__(self, pid):
        self.pid, self.counters, self.exact = pid, {}, True
        self.before = None
        self.watch(new=False)
        self.exact = bool(self.counters)
        self.before = process_cpu_seconds(pid)

    # Opens a counter on each thread not counted yet.
    def watch(self, new=True):
        if not self.exact:
            return
        try:
            tids = os.listdir(f"/proc/{self.pid}/task")
        except OSError:
            return
        for tid in tids:
            if tid in self.counters:
                continue
            fd = task_clock(tid)
            if fd >= 0:
                try:
                    comm = open(f"/proc/{self.pid}/task/{tid}/comm").read().strip()
                except OSError:
                    comm = "?"
                self.counters[tid] = (f"{comm}[{tid}]{' (new)' if new else ''}", fd)

    # The process's CPU seconds after the signal, and its threads' part, once it has ended with `usage`.
    def close(self):
        for _, fd in self.counters.values():
            os.close(fd)
        self.counters = {}

    def finish(self, usage, frees_own_memory):
        if not self.exact or frees_own_memory:
            self.close()
            stale = max(0.0, usage.ru_utime + usage.ru_stime - self.before) if self.before is not None else 0.0
            return stale, [("the process (exit rusage against the CPU clock before)", stale)]
        used = [(name, struct.unpack("Q", os.read(fd, 8))[0] / 1e9) for name, fd in self.counters.values()]
        self.close()
        used.sort(key=lambda u: -u[1])
        return sum(s for _, s in used), used

def after_signal_trace(used, releaser):
    parts = [f"{name} {s * 1000:.1f}" for name, s in used if s >= 0.0001]
    parts.append(f"releaser {releaser * 1000:.1f}")
    return "  after the signal (ms): " + ", ".join(parts)

def process_cpu_seconds(pid):
    # The process's own CPU clock: every thread, those already ended included,
    # as the exit's rusage counts them (a sum over /proc/PID/task would leave
    # out threads that ended before the signal and charge their time to the exit).
    try:
        return time.clock_gettime(((~pid) << 3) | 2)
    except OSError:
        return None

# A window of another program for /p.
host, parent = open_host("400x300+50+50", "orvanta-bench-host")

modes = [("play", [orvanta, demo], True), ("previewFS", [orvanta, "/previewFS"], True),
         ("t", [orvanta, "/t"], True), ("previewW", [orvanta, "/previewW"], True),
         ("p", [orvanta, "/p", parent], True), ("s", [orvanta, "/s"], True),
         ("window-id", [orvanta, "-window-id", parent], True), ("root", [orvanta, "--root"], True),
         ("movie", [orvanta, "/movie"], False), ("movieW", [orvanta, "/movie"], True),
         ("play:Escape", [orvanta, demo], True), ("s:mouse", [orvanta, "/s"], True)]

def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split("\n")[0].strip()

# The user's input is given from here, through XTest: a program started for
# it would take tens of milliseconds between the CPU reading before it and
# the input itself, while the player still draws.
x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
x_display = x11.XOpenDisplay(None)
escape = x11.XKeysymToKeycode(x_display, x11.XStringToKeysym(b"Escape"))

def press_escape():
    xtst.XTestFakeKeyEvent(x_display, escape, 1, 0)
    xtst.XTestFakeKeyEvent(x_display, escape, 0, 0)
    x11.XSync(x_display, 0)

def move_mouse(x, y):
    xtst.XTestFakeMotionEvent(x_display, -1, x, y, 0)
    x11.XSync(x_display, 0)

# Waits until a program has shown its first frame and lowered itself: its main
# thread at idle priority, seen the same way for the player and a peer. Returns
# the seconds from the start, or None when it ended or never got there in 60 s.
def lowered_after_first_frame(child, started):
    deadline = started + 60
    while True:
        try:
            if os.sched_getscheduler(child.pid) == os.SCHED_IDLE:
                return time.monotonic() - started
        except OSError:
            return None
        if os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
            return None
        if time.monotonic() > deadline:
            return None
        time.sleep(0.005)

# Ends a run as its user does once the program is at that stage. Returns the
# CPU count started, the time just before the ending input and the stage's
# time, or None when it never got there.
def user_end(name, child, started):
    stage = lowered_after_first_frame(child, started)
    if stage is None:
        return None, time.monotonic(), None
    time.sleep(user_rng.uniform(0.0, 1.0))
    if name == "play:Escape":
        window = xdotool("search", "--pid", str(child.pid))
        xdotool("windowfocus", "--sync", window)
        count, sent = AfterSignal(child.pid), time.monotonic()
        press_escape()
    else:  # the first move is only remembered; the second goes beyond the tolerance
        count, sent = AfterSignal(child.pid), time.monotonic()
        move_mouse(100, 100)
        time.sleep(0.3)
        # The first move ends the run where the saver saw the pointer elsewhere at its start.
        if os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is None:
            count.close()
            count, sent = AfterSignal(child.pid), time.monotonic()
            move_mouse(400, 400)
    return count, sent, stage
only = os.environ.get("BENCH_MODES", "").split()
hacks = os.environ["BENCH_HACKS"]
lowered = ["env", f"PATH={hacks}:{os.environ['PATH']}", f"LD_PRELOAD={work}/lower.so"]
peers = [("peer:gltext", lowered + [hacks + "/gltext"], True),
         ("peer:glslideshow", lowered + [hacks + "/glslideshow"], True),
         ("peer:loop", ["chrt", "-i", "0", "sh", "-c", "while :; do :; done"], False)]
modes = [m for m in modes if not only or m[0] in only] + peers
load = [subprocess.Popen(["taskset", "-c", str(c), "sh", "-c", "while :; do :; done"]) for c in cpu_list(cpus)]
time.sleep(1)
results = {name: [] for name, _, _ in modes}
rng, user_rng = random.Random(7), random.Random(8)
try:
    for r in range(rounds):
        # Every mode and peer of a round gets the same moment, so the
        # figures compare like with like.
        delay = rng.uniform(0.1, 3.0)
        for name, argv, display in modes:
            env = dict(os.environ)
            if name == "root":
                env["XSCREENSAVER_WINDOW"] = parent
            if not display:
                env.pop("DISPLAY", None)
                env.pop("WAYLAND_DISPLAY", None)
            err = open(f"{work}/{name}.err", "w")
            started = time.monotonic()
            child = subprocess.Popen(["taskset", "-c", cpus] + argv, env=env, stderr=err)
            if ":" in name and not name.startswith("peer:"):
                count, sent, stage = user_end(name, child, started)
                if count is None:
                    os.kill(child.pid, signal.SIGTERM)
                    print(f"{name}: not lowered after a first frame within 60 s", file=sys.stderr)
            else:
                stage = lowered_after_first_frame(child, started)
                if stage is None:
                    print(f"{name}: not lowered after a first frame within 60 s", file=sys.stderr)
                time.sleep(delay)
                count, sent = AfterSignal(child.pid), time.monotonic()
                os.kill(child.pid, signal.SIGTERM)  # not send_signal: it would reap a player that failed
            deadline = sent + 30
            status, usage = None, None
            while time.monotonic() < deadline:
                pid, st, ru = os.wait4(child.pid, os.WNOHANG)
                if pid == child.pid:
                    status, usage = os.waitstatus_to_exitcode(st), ru
                    break
                if count:
                    count.watch()
                time.sleep(0.002)
            took = time.monotonic() - sent
            if status is None:
                child.kill()
                _, st, usage = os.wait4(child.pid, 0)
                status = "killed"
            child.returncode = 0  # reaped here
            err.close()
            spent, used = count.finish(usage, name.startswith("peer:")) if count else (0.0, [])
            released = 0.0 if name.startswith("peer:") else reap_releaser()
            trace = after_signal_trace(used, released)
            results[name].append((stage, took, spent, status, released))
            # Every run over the CPU goal says which threads used it.
            if os.environ.get("VERBOSE") or (spent > 0.020 and not name.startswith("peer:")):
                lowered = f"lowered {stage:.2f} s after the start" if stage is not None else "never lowered"
                print(f"{name}: {lowered}, signal {delay:.2f} s later, exit {took:.3f} s after it, "
                      f"{spent * 1000:.1f} ms CPU after (its threads), releaser {released * 1000:.1f} ms, "
                      f"status {status}\n{trace}", flush=True)
            for f in os.listdir(f"{work}/out"):
                os.remove(f"{work}/out/{f}")
finally:
    for p in load:
        p.kill()
    host.kill()

# The lowered drawing peers' figures: the player's goal is to end at least as soon.
# A run signalled without having got to the stage (never lowered) compares
# nothing: it misses the goal, for a peer too.
drawing = [rows for name, rows in results.items() if name in ("peer:gltext", "peer:glslideshow") and rows]
peer_median = min(statistics.median([t for _, t, _, _, _ in rows]) for rows in drawing) if drawing else 0.3
peer_max = min(max(t for _, t, _, _, _ in rows) for rows in drawing) if drawing else 1.0
stage_ok = all(stage is not None for rows in results.values() for stage, _, _, _, _ in rows)
exit_ok, cpu_ok = True, True
print(f"SIGTERM to exit, {rounds} runs a mode, signal 0.1-3 s after the first frame and the lowering, CPUs {cpus} "
      "each loaded by a busy loop")
print("CPU after the signal: the player's own threads (the goal), and apart its memory releaser's")
print(f"{'mode':16} {'lowered s':>9} {'median s':>9} {'max s':>7} {'own CPU median ms':>18} {'max ms':>7} "
      f"{'releaser median ms':>18} {'max ms':>7}  statuses")
for name, rows in results.items():
    took = [t for _, t, _, _, _ in rows]
    spent = [s * 1000 for _, _, s, _, _ in rows]
    released = [r * 1000 for _, _, _, _, r in rows]
    statuses = sorted({str(s) for _, _, _, s, _ in rows})
    stages = [st for st, _, _, _, _ in rows if st is not None]
    if len(stages) < len(rows):
        statuses.append(f"{len(rows) - len(stages)} never lowered")
    missed = []
    if not name.startswith("peer:"):
        if statistics.median(took) > peer_median or max(took) > peer_max:
            missed.append("exit time")
        if max(spent) > 20:
            missed.append("CPU")
    exit_ok = exit_ok and "exit time" not in missed
    cpu_ok = cpu_ok and "CPU" not in missed
    lowered = f"{statistics.median(stages):9.2f}" if stages else f"{'-':>9}"
    releaser = (f"{statistics.median(released):18.1f} {max(released):7.1f}" if not name.startswith("peer:")
                else f"{'-':>18} {'-':>7}")
    print(f"{name:16} {lowered} {statistics.median(took):9.3f} {max(took):7.3f} {statistics.median(spent):18.1f} "
          f"{max(spent):7.1f} {releaser}  {','.join(statuses)}"
          f"{'  (goal missed: ' + ', '.join(missed) + ')' if missed else ''}")
print(f"exit time: median at most {peer_median:.3f} s and maximum at most {peer_max:.3f} s in every mode (the "
      f"faster lowered drawing peer's): {'goals met' if exit_ok else 'goals missed'}")
print(f"the player's own CPU after the signal: at most 20 ms in every run: {'goals met' if cpu_ok else 'goals missed'}")
if not stage_ok:
    print("a program was signalled without having lowered itself after a first frame: the figures compare nothing")
met = exit_ok and cpu_ok and stage_ok
print("goals met" if met else "goals missed")
sys.exit(0 if met else 1)
PY
# -noreset: the server would otherwise reset whenever its last client leaves,
# and a program started during the reset finds no display.
xvfb-run -a -s "-screen 0 1280x720x24 -noreset" python3 "$work/run.py"
