#!/usr/bin/env bash
# Crash soak: starts the real editor in tmux on a copy of a file, types, saves
# now and then, and kills it with SIGKILL at a random moment (some kills are
# timed to land while a save or an autosave is writing). Then it checks what
# is on disk and starts the editor again to recover:
#   damaged - the file, its backup, its incremental copy or the recovered text
#             is anything but a complete version of the text (the old one or
#             one the buffer held at some moment);
#   lost    - an edit typed more than the autosave interval (1 s, set in the
#             startup file) plus one second before the kill is in neither the
#             file nor the recovered text.
# Prints "N trials, D damaged, L lost" and the details of the kill moments.
# Not part of ./test.sh: it takes about five seconds a trial.
#
#   tests/fault/crash_soak.sh [TRIALS] [PATH-TO-WQRN]
set -euo pipefail
cd "$(dirname "$0")/../.."
TRIALS=${1:-200}
WQRN=$(realpath "${2:-build/wqrn}")
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 2; }
[ -x "$WQRN" ] || { echo "no editor at $WQRN (build it first)" >&2; exit 2; }
exec python3 - "$TRIALS" "$WQRN" <<'PYTHON'
import os, random, shlex, signal, subprocess, sys, tempfile, time

TRIALS = int(sys.argv[1])
WQRN = sys.argv[2]
INTERVAL = 1.0          # seconds, from the startup file
SLACK = 1.0             # delivery of the keys and the time a pass takes
CHUNK = 10              # every typed chunk is "e-NNNNNNN " (10 bytes)
SOCKET = "quern-soak-%d" % os.getpid()
root = tempfile.mkdtemp(prefix="quern-soak-")
rng = random.Random(int(os.environ.get("SOAK_SEED", time.time())))

def tmux(*args, check=False):
    return subprocess.run(["tmux", "-L", SOCKET] + list(args), capture_output=True, text=True, check=check).stdout

def screen():
    return tmux("capture-pane", "-p", "-t", "soak")

def wait_screen(texts, timeout):
    end = time.time() + timeout
    while time.time() < end:
        s = screen()
        for t in texts:
            if t in s:
                return t
        time.sleep(0.03)
    return None

def start(dirname, home, args):
    cmd = "cd %s && QNHOME=%s TERM=xterm-256color exec %s -nw %s" % (
        shlex.quote(dirname), shlex.quote(home), shlex.quote(WQRN), args)
    tmux("kill-server")
    for attempt in range(50):
        made = subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", "new-session", "-d", "-s", "soak",
                               "-x", "100", "-y", "30", cmd], capture_output=True)
        if made.returncode == 0:
            break
        time.sleep(0.1)   # the last server may still be going away
    else:
        raise RuntimeError("tmux would not start: %s" % made.stderr)
    tmux("set-option", "-t", "soak", "remain-on-exit", "on")
    return int(tmux("display-message", "-p", "-t", "soak", "#{pane_pid}").strip())

def chunk(n):
    return "e-%07d " % n

def state_count(data, original):
    """How many whole chunks a version holds, or None when it is no version.

    A version is the original text after any prefix of the typed characters:
    an autosave can come between two keys of one chunk."""
    if not data.endswith(original):
        return None
    head = data[:len(data) - len(original)]
    k = len(head) // CHUNK
    expected = "".join(chunk(i) for i in range(1, k + 2)).encode()
    return k if expected.startswith(head) else None

def describe(data, original):
    if data is None:
        return "missing"
    return "%d bytes, ends with the original: %s, starts %r" % (
        len(data), data.endswith(original), data[:60])

def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None

def temps(dirname):
    return [n for n in os.listdir(dirname) if ".qrn" in n and n.startswith(".")]

big = "".join("line %06d of a file that is big enough for its writes to take a moment\n" % i
              for i in range(60000)).encode()   # about 4.3 MB
small = b"int main(void) {\n  return 0;\n}\n"

stats = {"damaged": 0, "lost": 0, "during_save": 0, "during_autosave": 0, "during_journal": 0,
         "recovered": 0, "file_was_newest": 0, "nothing_to_recover": 0, "left_temps": 0}
problems = []

for trial in range(1, TRIALS + 1):
    d = os.path.join(root, "t%03d" % trial)
    home = os.path.join(d, "home")
    os.makedirs(home)
    with open(os.path.join(home, "quern.st"), "w") as f:
        f.write("set-autosave-inc 1\n")
    original = big if rng.random() < 0.6 else small
    main = os.path.join(d, "main.c")
    copy = os.path.join(d, "main.%%c")
    with open(main, "wb") as f:
        f.write(original)

    pid = start(d, home, "main.c")
    if not wait_screen(["main.c   "], 10):
        problems.append("trial %d: the editor did not start" % trial)
        stats["damaged"] += 1
        continue

    # Typing, with saves now and then, until the kill.
    how = rng.choice(["random", "save", "autosave"])
    typing_for = rng.uniform(1.5, 5.0)
    sent = []                 # (time, chunk number)
    t0 = time.time()
    n = 0
    killed_at = None
    while killed_at is None:
        n += 1
        tmux("send-keys", "-t", "soak", "-l", chunk(n))
        sent.append((time.time(), n))
        time.sleep(rng.uniform(0.05, 0.25))
        if rng.random() < 0.12:
            tmux("send-keys", "-t", "soak", "C-x", "C-s")
            if how == "save" and time.time() - t0 > 1.0:
                if rng.random() < 0.5:
                    time.sleep(rng.uniform(0.0, 0.3))
                else:
                    # Wait for the save's (or its backup's) temporary file.
                    end = time.time() + 2
                    while time.time() < end and not any(".main.c." in t for t in temps(d)):
                        time.sleep(0.001)
                before = temps(d)
                os.kill(pid, signal.SIGKILL)
                killed_at = time.time()
                break
        if time.time() - t0 > typing_for:
            if how == "autosave":
                # Wait for the copy's temporary file to appear, then kill.
                end = time.time() + 3
                while time.time() < end and not any(".main.%%c.qrn" in t for t in temps(d)):
                    time.sleep(0.001)
            before = temps(d)
            os.kill(pid, signal.SIGKILL)
            killed_at = time.time()
    time.sleep(0.2)
    if any(".main.c.qrn" in t or ".main.c.bak.qrn" in t for t in before):
        stats["during_save"] += 1
    if any(".main.%%c.qrn" in t for t in before):
        stats["during_autosave"] += 1
    if any(".quern.inc.qrn" in t for t in os.listdir(home) if t.startswith(".")):
        stats["during_journal"] += 1
    if temps(d):
        stats["left_temps"] += 1

    # What the kill left on disk.
    damaged = []
    file_k = state_count(read(main) or b"", original)
    if file_k is None:
        damaged.append("file")
    backup = read(main + ".bak")
    if backup is not None and state_count(backup, original) is None:
        damaged.append("backup")
    copy_data = read(copy)
    if copy_data is not None and state_count(copy_data, original) is None:
        damaged.append("incremental copy")
    journal = read(os.path.join(home, "quern.inc"))

    # Recovery in a new run.
    recovered_k = None
    before_recovery = read(main)
    pid = start(d, home, "")
    if journal is not None:
        if wait_screen(["Continue to log all changed files? (y or n)"], 10):
            tmux("send-keys", "-t", "soak", "y")
            tmux("send-keys", "-t", "soak", "M-x")
            tmux("send-keys", "-t", "soak", "-l", "recover-all-files")
            tmux("send-keys", "-t", "soak", "Enter")
            got = wait_screen(["main.c   ", "Can not find/open incremental file"], 10)
            time.sleep(0.1)
            tmux("send-keys", "-t", "soak", "C-x", "C-s")
            wait_screen(["Wrote " + main, "(No changes need to be saved)"], 15)
            after = read(main)
            if after != before_recovery:
                recovered_k = state_count(after or b"", original)
                if recovered_k is None:
                    damaged.append("recovered text")
                else:
                    stats["recovered"] += 1
        else:
            damaged.append("no recovery question with a journal on disk")
    else:
        wait_screen(["*scratch*"], 10)
        stats["nothing_to_recover"] += 1
    tmux("kill-server")

    required = max([k for (t, k) in sent if t <= killed_at - INTERVAL - SLACK], default=0)
    have = max([k for k in (file_k, recovered_k) if k is not None], default=0)
    if file_k is not None and (recovered_k is None or file_k >= recovered_k):
        stats["file_was_newest"] += 1
    if damaged:
        stats["damaged"] += 1
        problems.append("trial %d (%s): damaged %s; file %s; copy %s" % (
            trial, how, ", ".join(damaged), describe(read(main), original), describe(copy_data, original)))
    if have < required:
        stats["lost"] += 1
        problems.append("trial %d (%s): typed %d, needed %d, have %d (file %s, recovered %s)" % (
            trial, how, n, required, have, file_k, recovered_k))
    if not damaged and have >= required:
        subprocess.run(["rm", "-rf", d])   # a trial with a problem is kept to look at
    if trial % 20 == 0:
        print("... %d trials, %d damaged, %d lost" % (trial, stats["damaged"], stats["lost"]), flush=True)

for p in problems:
    print(p)
print("kills while a write was under way: %d during a save, %d during an autosave, %d during a journal write"
      % (stats["during_save"], stats["during_autosave"], stats["during_journal"]))
print("after the kill: %d recovered from the journal, %d had the newest text in the file, "
      "%d had no journal; %d left a temporary file beside the target"
      % (stats["recovered"], stats["file_was_newest"], stats["nothing_to_recover"], stats["left_temps"]))
print("%d trials, %d damaged, %d lost" % (TRIALS, stats["damaged"], stats["lost"]))
if problems:
    print("the trials with problems are kept in %s" % root)
else:
    subprocess.run(["rm", "-rf", root])
sys.exit(1 if stats["damaged"] or stats["lost"] else 0)
PYTHON
