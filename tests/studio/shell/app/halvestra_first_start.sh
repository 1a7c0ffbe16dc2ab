#!/usr/bin/env bash
# The studio's first start as a new user has it, under a window manager: the
# first-start Hint and the template chooser, which come before the frame, open
# in the middle of the screen; once a document is made, the frame shows and
# Getting Started opens over its middle; the document is saved through the
# file chooser; the studio then closes as the user closes it, and nothing of
# the toolkit's complaints reaches standard error.
# The upgrade server (a loopback one) has a newer version: the daily check
# asks it only once the frame is on the screen, and the notice the options
# library shows for it opens over the frame once the windows before it and
# Getting Started, read for longer than the check's first delay, are closed.
# Each window is looked for and answered through the X server (xdotool), as a
# user clicks and presses keys.
#   halvestra_first_start.sh HALVESTRA PRISMADEL_REG   (on an X display with a window manager)
set -uo pipefail
program=$1
reg=$2
work=$(mktemp -d)
pid=""
server=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home"
export HOME=$work/home PRISMADEL_REGISTRY_ROOT=$work/registry XDG_CONFIG_HOME=$work/config \
  XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data PRISMADEL_COMMON_DATA=$work/common NO_AT_BRIDGE=1
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
  record_failure "FAIL: $*"
}

. "$(dirname "$0")/../../../support/window_checks.sh"
. "$(dirname "$0")/../../../support/failure_record.sh"

# The upgrade server: every request's path goes to requests.txt.
python3 -u - "$work/requests.txt" >"$work/port" 2>/dev/null <<'PY' &
import http.server, sys
log = sys.argv[1]
body = b"{C476BF3C-A85C-4C00-96A4-6F39C301010F}\nP:PRODUCT_V1\t9.0.0.1 O https://example.test/9.0.bin\n"
class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log, "a") as f:
            f.write(self.path + "\n")
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Answer)
print(server.server_address[1])
server.serve_forever()
PY
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
"$reg" set 'HKCU\Software\Vexmora\Prismadel\Studio\Settings' ServerAddress \
  "\"http://127.0.0.1:$(cat "$work/port")/\"" >/dev/null || fail "the server's address could not be set"
touch "$work/requests.txt"
# notice_shown: whether the program shows an upgrade notice now.
notice_shown() {
  [ -n "$(xdotool search --all --onlyvisible --pid "$pid" --name '^Upgrade Available$' 2>/dev/null)" ]
}
# shown WINDOW: whether the window is still on the screen.
shown() {
  xdotool search --all --onlyvisible --pid "$pid" --name '.*' 2>/dev/null | grep -qx "$1"
}
# upgrade_kept: whether the frame has taken the server's answer, which it keeps
# in the user's settings before it decides on the notice.
upgrade_kept() {
  "$reg" get 'HKCU\Software\Vexmora\Prismadel\Service' UpgradeType >/dev/null 2>&1
}
# nothing_asked_yet WHILE: the server was not asked and no notice is shown.
nothing_asked_yet() {
  [ -s "$work/requests.txt" ] && fail "the upgrade server was asked $1"
  notice_shown && fail "an upgrade notice showed $1"
}

"$program" >"$work/out.txt" 2>&1 &
pid=$!

# The Hint, alone on the screen: in its middle. The user reads it for longer
# than the check's first delay; OK (Return) goes on. The studio's start under
# the sanitizers took more than 90 s on a machine loaded three times over, and
# more than 180 s with seven busy loops on its two processors (the failure's
# picture showed the Hint in place just after).
if hint=$(window '^Hint$' 300); then
  centred "the first-start Hint" "$hint" $((screen_w / 2)) $((screen_h / 2))
  sleep 7
  nothing_asked_yet "while the first-start Hint was open"
  press "$hint" Return
else
  fail "no first-start Hint"
fi
# The template chooser, alone on the screen too: OK makes the blank document.
if chooser=$(window '^New .* Document$' 60); then
  centred "the template chooser" "$chooser" $((screen_w / 2)) $((screen_h / 2))
  nothing_asked_yet "while the template chooser was open"
  press "$chooser" Return
else
  fail "no template chooser"
fi
# The frame, maximised, and Getting Started over its middle. The user reads
# it for longer than the check's first delay, and the frame takes the
# server's answer meanwhile (it keeps the upgrade in the user's settings);
# the notice waits: Escape closes Getting Started.
if tasks=$(window '^Getting Started$' 60) && frame=$(window ' Studio ' 5); then
  read -r fx fy fw fh < <(geometry "$frame")
  centred "Getting Started" "$tasks" $((fx + fw / 2)) $((fy + fh / 2))
  sleep 8
  for _ in $(seq 300); do upgrade_kept && break; sleep 0.2; done
  upgrade_kept || fail "the frame took no answer of the upgrade server while Getting Started was open"
  notice_shown && fail "an upgrade notice showed over Getting Started"
  press "$tasks" Escape
  for _ in $(seq 150); do shown "$tasks" || break; sleep 0.2; done
  shown "$tasks" && fail "Escape did not close Getting Started"
else
  fail "no Getting Started over a frame"
fi
# The check's notice, once Getting Started is closed, over the frame; Close
# (Escape) leaves the banner.
if [ -n "${frame:-}" ] && notice=$(window '^Upgrade Available$' 60); then
  centred "the upgrade notice" "$notice" $((fx + fw / 2)) $((fy + fh / 2))
  press "$notice" Escape
  for _ in $(seq 50); do notice_shown || break; sleep 0.2; done
  notice_shown && fail "the upgrade notice did not close"
else
  fail "no upgrade notice over the frame"
fi
grep -qx '/products/Prismadel/downloads/?ver=2.1.1.13006' "$work/requests.txt" ||
  fail "the server was not asked for the product's downloads: $(tr '\n' ' ' <"$work/requests.txt")"
# The new document saved as the user saves it: Ctrl+S opens the file chooser
# in the user's documents (a new user's home), whose name field takes the
# name. The chooser keeps settings of its own, which must not cost a warning
# where no message bus is reachable.
# The name is typed alone, not as a path through /tmp: the toolkit's chooser
# lists every folder a typed path passes through, and loses the names it kept
# of files that come and go in a folder it lists, as other programs' files do
# in /tmp (a leak of its own, reported at the studio's end).
if [ -n "${frame:-}" ]; then
  press "$frame" ctrl+s
  if chooser=$(window '^Save As$' 30); then
    press "$chooser" ctrl+a
    xdotool type --delay 5 "first.pmdli"
    xdotool key Return
    for _ in $(seq 100); do [ -s "$HOME/first.pmdli" ] && break; sleep 0.2; done
    [ -s "$HOME/first.pmdli" ] ||
      fail "Save As wrote no document in the user's home: $(find "$work" -name '*.pmdli*' | tr '\n' ' ')"
  else
    fail "Ctrl+S opened no Save As chooser"
  fi
fi
# Closed as the user closes it: the frame's close box (the window manager's
# Alt+F4); a question to save, if one comes, is answered No.
if [ -n "${frame:-}" ]; then
  for _ in 1 2 3; do
    kill -0 "$pid" 2>/dev/null || break
    press "$frame" alt+F4
    if question=$(window '^Prismadel' 5) && [ "$question" != "$frame" ]; then
      press "$question" n
    fi
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  done
fi
ended_quietly "the studio" "the studio did not close"
[ "$failed" -eq 0 ] && echo "ok: the first start at ${screen_w}x${screen_h}"
exit "$failed"
