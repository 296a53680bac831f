#!/usr/bin/env python3
"""What a running clock costs, whole: the front end with every thread it
ever had, and the server that shows it, against a plain clock shown the
same way in the same run.

Each session gets its own server: an Xvfb for a window, a tmux server for
a terminal pane. The harness starts the servers (and the windows) itself,
so when they end it reaps them and reads the operating system's account of
them (wait4): all threads, those that ended too. A pane's program is
started by tmux, so it runs under bench/rusage_of, which reaps it and
writes its account. Those whole-run accounts are printed as they are.

The figures in play leave start-up, the title and the dialog out:
  - a program's CPU over the play: with root and a cgroup CPU account
    (cgroup v1 cpuacct or v2), the program is put in a cgroup of its own,
    which counts every thread it has and had, to the nanosecond, while it
    runs; without one, each session is run twice, long and short, the same
    up to the short one's end, and the difference of their wait4 accounts
    is the cost of the extra seconds (start-up varies, so this is noisier);
  - a server's CPU over the play from its threads' schedstat (nanoseconds;
    a server's threads live as long as it does).
Play has a turn (and its click, SDL's dummy sound driver) every ten
seconds. Each figure is the median of the runs, with the range, as a
share of a core and as a ratio to the peer of the same run.

Sessions (all at once in each run):
  window:   kalvendrome in play, flashing off and on, and flashing off
            muted (what the clicks cost); kalvendrome waiting
            in the setup dialog (its server gets the turns' keys on the
            root window, so nothing is typed into the dialog); xclock
            -digital -update 1; each window
            1280x960 on its own 1600x1200 Xvfb.
  terminal: kalvendrome in play, flashing off and on, and muted (for its
            memory); tty-clock -s -c; each alone in a 160x48 pane of its
            own tmux server, no client attached.

Usage: bench/whole_cpu.py [--build DIR] [--runs N] [--play SECONDS]
                          [--only window|terminal] [--no-cgroup]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SHORT_PLAY_S = 4.0
# Play's figures start this long after play does: the screen's first
# drawing is not a second of play.
MEASURE_FROM_S = 2.0
WINDOW_SIZE = (1280, 960)
XVFB_SCREEN = "1600x1200x24"
PANE_SIZE = (160, 48)
TURN_EVERY_S = 10.0
FIRST_TURN_S = 5.0
# From a client's start to the first key; the same for every session.
SETTLE_S = 2.0


class Failed(Exception):
    pass


def reap(process):
    """Waits for a child and gives (cpu seconds, peak resident kB)."""
    while True:
        try:
            _, _, usage = os.wait4(process.pid, 0)
            break
        except InterruptedError:
            continue
    process.returncode = 0  # reaped here: Popen must not wait again
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def threads_cpu_s(pid):
    """CPU seconds of a process's live threads, to the nanosecond: for a
    server, whose threads last its whole run, over a part of that run."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return 0.0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as source:
                total += int(source.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


class CgroupAccount:
    """A cgroup of its own for one process: its CPU, every thread it has
    and had since it was put there, to the nanosecond, while it runs."""
    base = None  # (folder, usage file, scale to seconds), found once

    @classmethod
    def find_base(cls):
        for folder, usage, scale in (("/sys/fs/cgroup/cpuacct", "cpuacct.usage", 1e-9),
                                     ("/sys/fs/cgroup/cpu,cpuacct", "cpuacct.usage", 1e-9),
                                     ("/sys/fs/cgroup", "cpu.stat", 1e-6),
                                     ("/sys/fs/cgroup/unified", "cpu.stat", 1e-6)):
            probe = os.path.join(folder, f"kalvendrome-bench-probe-{os.getpid()}")
            try:
                os.mkdir(probe)
            except OSError:
                continue
            try:
                if os.path.exists(os.path.join(probe, usage)):
                    cls.base = (folder, usage, scale)
                    return True
            finally:
                os.rmdir(probe)
        return False

    def __init__(self, pid, name):
        folder, self.usage_name, self.scale = self.base
        self.folder = os.path.join(folder, f"kalvendrome-bench-{os.getpid()}-{name}")
        os.mkdir(self.folder)
        with open(os.path.join(self.folder, "cgroup.procs"), "w") as procs:
            procs.write(str(pid))

    def cpu_s(self):
        with open(os.path.join(self.folder, self.usage_name)) as source:
            text = source.read()
        if self.usage_name == "cpu.stat":
            fields = dict(line.split() for line in text.splitlines() if line.strip())
            return int(fields["usage_usec"]) * self.scale
        return int(text.split()[0]) * self.scale

    def remove(self):
        for _ in range(100):
            try:
                os.rmdir(self.folder)
                return
            except FileNotFoundError:
                return
            except OSError:  # still holds the ending process for a moment
                time.sleep(0.02)


def open_account(pid, name, use_cgroup):
    if not use_cgroup or pid <= 0:
        return None
    try:
        return CgroupAccount(pid, name)
    except OSError:
        return None


def stop(process):
    if process.poll() is None:
        try:
            process.send_signal(signal.SIGTERM)
        except ProcessLookupError:
            pass


def kill_quietly(process):
    if process is not None and process.returncode is None:
        try:
            process.kill()
            os.waitpid(process.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        process.returncode = -9


def sleep_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)


def turn_times(play_s):
    at = FIRST_TURN_S
    while at < play_s:
        yield at
        at += TURN_EVERY_S


# ---------------------------------------------------------------- window

def start_xvfb():
    read_fd, write_fd = os.pipe()
    # No reset: a server whose last client leaves resets, and drops a client
    # connecting meanwhile.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", XVFB_SCREEN, "-nolisten", "tcp",
                               "-noreset"],
                              pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        display += chunk
    os.close(read_fd)
    if not display.strip():
        kill_quietly(server)
        raise Failed("Xvfb did not start")
    return server, ":" + display.decode().strip()


def xdotool(display, *arguments):
    return subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout


def find_window(display, name, deadline):
    while time.monotonic() < deadline:
        found = xdotool(display, "search", "--name", name).split()
        if found:
            return found[0]
        time.sleep(0.05)
    raise Failed(f"no window {name}")


def window_session(program, kind, play_s, name, use_cgroup):
    """kind: 'off', 'on' (flashing), 'mute' (flashing off, no sound),
    'dialog', or 'xclock'."""
    server, display = start_xvfb()
    client = None
    account = None
    try:
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", KALVENDROME_HOST="window")
        env.pop("KALVENDROME_MUTE", None)
        if kind == "mute":
            env["KALVENDROME_MUTE"] = "1"
        started = time.monotonic()
        if kind == "xclock":
            width, height = WINDOW_SIZE
            client = subprocess.Popen(["xclock", "-digital", "-update", "1", "-geometry", f"{width}x{height}"],
                                      env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            client = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        account = open_account(client.pid, name, use_cgroup)
        window = find_window(display, "^xclock$" if kind == "xclock" else "^Kalvendrome", started + 30)
        geometry = xdotool(display, "getwindowgeometry", window)
        size = geometry.split("Geometry:")[-1].strip() if "Geometry:" in geometry else "?"
        sleep_until(started + SETTLE_S)
        # The same key traffic reaches every X server; xclock ignores it.
        if kind == "dialog":
            keys = ["space"]
        else:
            keys = ["space", "Return", "Return", "Return", "Return", "y" if kind == "on" else "n", "n", "space"]
        xdotool(display, "key", "--window", window, "--delay", "60", *keys)
        # The dialog waits: its server gets the turns' keys all the same, on
        # the root window, where no client reads them.
        turn_window = window
        if kind == "dialog":
            turn_window = xdotool(display, "search", "--maxdepth", "0", "--name", "").split()[0]
        play_start = time.monotonic()
        turns = list(turn_times(play_s))
        sleep_until(play_start + MEASURE_FROM_S)
        server_start_s = threads_cpu_s(server.pid)
        client_start_s = account.cpu_s() if account else 0.0
        measure_start = time.monotonic()
        for at in turns:
            sleep_until(play_start + at)
            xdotool(display, "key", "--window", turn_window, "space")
        sleep_until(play_start + play_s)
        server_play_s = threads_cpu_s(server.pid) - server_start_s
        client_play_s = account.cpu_s() - client_start_s if account else None
        measured_s = time.monotonic() - measure_start
        stop(client)
        client_s, client_kb = reap(client)
        stop(server)
        server_s, _ = reap(server)
        return {"client_s": client_s, "server_s": server_s, "client_play_s": client_play_s,
                "server_play_s": server_play_s, "measured_s": measured_s, "client_kb": client_kb, "size": size}
    finally:
        kill_quietly(client)
        kill_quietly(server)
        if account:
            account.remove()


# -------------------------------------------------------------- terminal

class Tmux:
    def __init__(self, work, name):
        self.socket = os.path.join(work, name + ".sock")
        config = os.path.join(work, name + ".conf")
        with open(config, "w") as out:
            out.write("set -s escape-time 10\nset -g exit-empty off\nset -g status off\n")
        # -D: the server stays in the foreground, our child, so we reap it.
        self.server = subprocess.Popen(["tmux", "-D", "-S", self.socket, "-f", config],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while self.run("list-sessions").returncode != 0 and "no sessions" not in self.last_error:
            if time.monotonic() > deadline:
                raise Failed("tmux server did not start")
            time.sleep(0.05)

    def run(self, *arguments):
        result = subprocess.run(["tmux", "-S", self.socket, *arguments], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.last_error = result.stderr
        return result

    def pane_text(self):
        return self.run("capture-pane", "-p", "-t", "main").stdout

    def wait_for(self, text, deadline):
        while text not in self.pane_text():
            if time.monotonic() > deadline:
                raise Failed(f"no \"{text}\" in the pane")
            time.sleep(0.05)


def read_rusage_file(path, deadline):
    while time.monotonic() < deadline:
        try:
            with open(path) as source:
                words = source.read().split()
            if words:
                values = dict(zip(words[0::2], words[1::2]))
                return values
        except FileNotFoundError:
            pass
        time.sleep(0.02)
    raise Failed("the pane's program left no account")


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def bytes_written(pid):
    """Everything a process (all its threads) has written so far."""
    try:
        with open(f"/proc/{pid}/io") as source:
            for line in source:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        pass
    return 0


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as source:
            return [int(word) for word in source.read().split()]
    except FileNotFoundError:
        return []


def terminal_session(program, rusage_of, work, kind, play_s, name, use_cgroup):
    """kind: 'off', 'on' (flashing), 'mute' (off, no sound), or 'tty-clock'."""
    account_file = os.path.join(work, name + ".rusage")
    tmux = Tmux(work, name)
    account = None
    try:
        columns, rows = PANE_SIZE
        if kind == "tty-clock":
            command = [rusage_of, account_file, "tty-clock", "-s", "-c"]
        else:
            command = [rusage_of, account_file, "env", "TERM=tmux-256color", "KALVENDROME_HOST=terminal",
                       "SDL_AUDIODRIVER=dummy", f"KALVENDROME_MUTE={'1' if kind == 'mute' else '0'}", program]
        started = time.monotonic()
        tmux.run("new-session", "-d", "-s", "main", "-x", str(columns), "-y", str(rows), *command)
        wrapper = int(tmux.run("display", "-p", "-t", "main", "#{pane_pid}").stdout.strip() or 0)
        programs = []
        while not programs and time.monotonic() < started + 10:
            programs = children_of(wrapper)
            time.sleep(0.01)
        account = open_account(programs[0] if programs else 0, name, use_cgroup)
        sleep_until(started + SETTLE_S)
        # The same number of key messages reach every tmux server.
        if kind == "tty-clock":
            keys = [["Space"], ["Space"], ["Space"]]
        else:
            keys = [["Enter"], ["Enter", "Enter", "Enter", "Enter", "y" if kind == "on" else "n", "n"], ["Space"]]
        for number, group in enumerate(keys):
            tmux.run("send-keys", "-t", "main", *group)
            if kind != "tty-clock":
                waited = ["WHITE hours:", "PRESS A KEY TO BEGIN", None][number]
                if waited:
                    tmux.wait_for(waited, started + 20)
            else:
                time.sleep(0.3)
        play_start = time.monotonic()
        turns = list(turn_times(play_s))
        sleep_until(play_start + MEASURE_FROM_S)
        server_start_s = threads_cpu_s(tmux.server.pid)
        client_start_s = account.cpu_s() if account else 0.0
        written_at_start = bytes_written(programs[0]) if programs else 0
        measure_start = time.monotonic()
        for at in turns:
            sleep_until(play_start + at)
            tmux.run("send-keys", "-t", "main", "Space")
        sleep_until(play_start + play_s)
        server_play_s = threads_cpu_s(tmux.server.pid) - server_start_s
        client_play_s = account.cpu_s() - client_start_s if account else None
        measured_s = time.monotonic() - measure_start
        playing_kb = resident_kb(programs[0]) if programs else 0
        sent = (bytes_written(programs[0]) - written_at_start) if programs else 0
        if wrapper > 0:
            os.kill(wrapper, signal.SIGTERM)
        pane = read_rusage_file(account_file, time.monotonic() + 10)
        # The server's own whole run from its threads: its wait4 account
        # would also hold the panes it reaped.
        server_s = threads_cpu_s(tmux.server.pid)
        tmux.run("kill-server")
        reap(tmux.server)
        client_s = (int(pane["user_us"]) + int(pane["system_us"])) / 1e6
        return {"client_s": client_s, "server_s": server_s,
                "client_play_s": client_play_s, "server_play_s": server_play_s, "measured_s": measured_s,
                "client_kb": int(pane["maxrss_kb"]), "playing_kb": playing_kb,
                "sent_per_s": sent / measured_s, "size": f"{columns}x{rows}"}
    finally:
        kill_quietly(tmux.server)
        if account:
            account.remove()


# --------------------------------------------------------------- figures

def in_play(run, kind):
    """Shares of a core (%) of the program and its server in play."""
    long_run = run[(kind, "long")]
    server = long_run["server_play_s"] / long_run["measured_s"] * 100
    if long_run["client_play_s"] is not None:
        return {"client": long_run["client_play_s"] / long_run["measured_s"] * 100, "server": server}
    short_run = run[(kind, "short")]
    extra_s = (long_run["measured_s"] - short_run["measured_s"])
    return {"client": (long_run["client_s"] - short_run["client_s"]) / extra_s * 100, "server": server}


def spread(values, digits=4):
    values = sorted(values)
    return f"{statistics.median(values):.{digits}f} ({values[0]:.{digits}f}..{values[-1]:.{digits}f})"


def figure(key, value, unit):
    """One figure for bench/compare.py."""
    print(f"figure {key} {value} {unit}")


def report(front, title, peer_name, kinds, results):
    print(title)
    everyone = kinds + [peer_name]
    shares = {kind: [in_play(run, kind) for run in results] for kind in everyone}
    for kind in everyone:
        client = [s["client"] for s in shares[kind]]
        server = [s["server"] for s in shares[kind]]
        both = [s["client"] + s["server"] for s in shares[kind]]
        print(f"  {kind:<10} % of a core in play: program {spread(client)}, server {spread(server)}, "
              f"both {spread(both)}")
        figure(f"{front}.{kind}.cpu", f"{statistics.median(both):.4f}", "%")
    for kind in kinds:
        ratios = []
        for ours, peer in zip(shares[kind], shares[peer_name]):
            peer_both = peer["client"] + peer["server"]
            ratios.append((ours["client"] + ours["server"]) / peer_both if peer_both > 0 else float("inf"))
        print(f"  {kind:<10} with its server / {peer_name} with its server: {spread(ratios, 2)}")
        figure(f"{front}.{kind}.vs_{peer_name.replace('-', '_')}", f"{statistics.median(ratios):.2f}", "x")
    whole = {kind: [run[(kind, "long")]["client_s"] + run[(kind, "long")]["server_s"] for run in results]
             for kind in everyone}
    print("  whole session from start to end (program's wait4, server's wait4 or threads, CPU s): " +
          ", ".join(f"{kind} {spread(whole[kind], 3)}" for kind in everyone))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--play", type=float, default=34.0, help="seconds of play in a long session")
    parser.add_argument("--only", choices=["window", "terminal"])
    parser.add_argument("--no-cgroup", action="store_true", help="long minus short sessions even as root")
    options = parser.parse_args()

    program = os.path.abspath(os.path.join(options.build, "src", "hosts", "kalvendrome"))
    rusage_of = os.path.abspath(os.path.join(options.build, "bench", "rusage_of"))
    for path in (program, rusage_of):
        if not os.access(path, os.X_OK):
            print(f"whole_cpu: no {path} (build first)", file=sys.stderr)
            return 66
    want_window = options.only in (None, "window")
    want_terminal = options.only in (None, "terminal")
    for tool, needed in (("Xvfb", want_window), ("xdotool", want_window), ("xclock", want_window),
                         ("tmux", want_terminal), ("tty-clock", want_terminal)):
        if needed and shutil.which(tool) is None:
            print(f"whole_cpu: {tool} is not installed (scripts/setup.sh bench)", file=sys.stderr)
            return 77

    use_cgroup = not options.no_cgroup and CgroupAccount.find_base()
    print("whole_cpu: program CPU in play from " +
          (f"a cgroup account ({CgroupAccount.base[0]})" if use_cgroup else
           "long minus short sessions (no cgroup account: not root, or none mounted)"), file=sys.stderr)
    lengths = (("long", options.play),) if use_cgroup else (("short", SHORT_PLAY_S), ("long", options.play))
    window_kinds = ["off", "on", "mute", "dialog"]
    terminal_kinds = ["off", "on", "mute"]
    window_results = []
    terminal_results = []
    work = tempfile.mkdtemp(prefix="kalvendrome-bench-")
    try:
        # A run that fails (a busy machine can keep a window from opening
        # in time) is reported and made up for, twice at most.
        done = 0
        for attempt in range(options.runs + 2):
            if done == options.runs:
                break
            jobs = []
            for front, kinds, wanted in (("window", window_kinds + ["xclock"], want_window),
                                         ("terminal", terminal_kinds + ["tty-clock"], want_terminal)):
                if not wanted:
                    continue
                for kind in kinds:
                    for length, seconds in lengths:
                        name = f"{attempt}-{front}-{kind}-{length}"
                        if front == "window":
                            action = (lambda kind=kind, seconds=seconds, name=name:
                                      window_session(program, kind, seconds, name, use_cgroup))
                        else:
                            action = (lambda kind=kind, seconds=seconds, name=name:
                                      terminal_session(program, rusage_of, work, kind, seconds, name, use_cgroup))
                        jobs.append((front, kind, length, action))
            outcome = {}
            errors = []

            def work_on(job):
                front, kind, length, action = job
                try:
                    outcome[(front, kind, length)] = action()
                except Exception as error:  # reported below; the other sessions go on
                    errors.append(f"{front} {kind} {length}: {error}")

            threads = [threading.Thread(target=work_on, args=(job,)) for job in jobs]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
            if errors:
                print("whole_cpu: a run failed: " + "; ".join(errors), file=sys.stderr)
                continue
            if want_window:
                window_results.append({(k, l): v for (f, k, l), v in outcome.items() if f == "window"})
            if want_terminal:
                terminal_results.append({(k, l): v for (f, k, l), v in outcome.items() if f == "terminal"})
            done += 1
            print(f"whole_cpu: run {done} of {options.runs} done", file=sys.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    measured_s = options.play - MEASURE_FROM_S
    if want_window and window_results:
        sizes = sorted({window_results[0][(k, "long")]["size"] for k in window_kinds + ["xclock"]})
        report("window", f"window: {len(window_results)} runs, {measured_s:.0f} s of play each (a turn every "
               f"{TURN_EVERY_S:.0f} s, sound on), windows {', '.join(sizes)} on {XVFB_SCREEN} Xvfb servers of their "
               "own (targets: off and on at most xclock, aim half; dialog at most twice xclock)",
               "xclock", window_kinds, window_results)
    if want_terminal and terminal_results:
        report("terminal", f"terminal: {len(terminal_results)} runs, {measured_s:.0f} s of play each, {PANE_SIZE[0]}x{PANE_SIZE[1]} "
               "panes on tmux servers of their own (target: off and on at most tty-clock)",
               "tty-clock", terminal_kinds, terminal_results)
        for kind in ("mute", "off"):
            playing = [run[(kind, "long")]["playing_kb"] / 1024 for run in terminal_results]
            peak = [run[(kind, "long")]["client_kb"] / 1024 for run in terminal_results]
            label = "muted" if kind == "mute" else "with sound"
            print(f"  terminal resident memory in play, {label}: {spread(playing, 1)} MB, "
                  f"peak {spread(peak, 1)} MB (target at most 6 MB)")
            figure(f"terminal.memory.{'muted' if kind == 'mute' else 'sound'}", f"{statistics.median(playing):.1f}", "MB")
        peer = [run[("tty-clock", "long")]["playing_kb"] / 1024 for run in terminal_results]
        print(f"  tty-clock resident memory: {spread(peer, 1)} MB")
        figure("terminal.memory.tty-clock", f"{statistics.median(peer):.1f}", "MB")
        sent = {kind: [run[(kind, 'long')]['sent_per_s'] for run in terminal_results]
                for kind in terminal_kinds + ["tty-clock"]}
        print("  bytes written to the terminal a second in play: " +
              ", ".join(f"{kind} {spread(values, 0)}" for kind, values in sent.items()))
        for kind, values in sent.items():
            figure(f"terminal.{kind}.bytes", f"{statistics.median(values):.0f}", "B/s")
    return 0 if (window_results or not want_window) and (terminal_results or not want_terminal) else 1


if __name__ == "__main__":
    sys.exit(main())
