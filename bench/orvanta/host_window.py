# The host window of the benchmarks' window-id, --root and /p runs: another
# program's top-level window (xmessage), as a screen saver daemon or a
# settings dialog hands one over. Imported by the scripts steady_bench.sh and
# quit_bench.sh write, which put this folder on the module path.
import subprocess
import time


def open_host(geometry, name, quiet=False):
    """Starts xmessage at `geometry` under the class name `name`; returns its
    process and its window's id ("" when none appeared within 10 s)."""
    host = subprocess.Popen(["xmessage", "-geometry", geometry, "-name", name, "host"],
                            stderr=subprocess.DEVNULL if quiet else None)
    window = ""
    for _ in range(100):
        window = subprocess.run(["xdotool", "search", "--classname", name], capture_output=True,
                                text=True).stdout.split("\n")[0].strip()
        if window:
            break
        time.sleep(0.1)
    return host, window
