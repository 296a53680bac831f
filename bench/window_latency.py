#!/usr/bin/env python3
"""The delay from a key event to the next frame the window presents.

Runs the clock under Xvfb with KALVENDROME_FRAME_LOG, types digits and
Backspaces into the setup dialog's first answer (each one echoed at once),
and reads the log: for every key press the window received, the first
frame presented after it. Also shown: the delay from the moment xdotool
was started (before the X server even has the key). Target: within one
frame of a 60 Hz display (16.7 ms).

Usage: bench/window_latency.py [BUILD_DIR] [KEYS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def boot_ms():
    return time.clock_gettime(time.CLOCK_BOOTTIME) * 1000.0


def main():
    build_dir = sys.argv[1] if len(sys.argv) > 1 else "build"
    key_count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    program = os.path.join(build_dir, "src", "hosts", "kalvendrome")
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"window_latency: {tool} is not installed", file=sys.stderr)
            return 77
    if not os.access(program, os.X_OK):
        print(f"window_latency: no {program} (build first)", file=sys.stderr)
        return 66

    work = tempfile.mkdtemp()
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = os.read(read_fd, 16).decode().strip()
    os.close(read_fd)
    env = dict(os.environ, DISPLAY=":" + display, KALVENDROME_HOST="window", SDL_AUDIODRIVER="dummy",
               KALVENDROME_FRAME_LOG=os.path.join(work, "frames.log"))
    clock = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = ""
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--name", "^Kalvendrome"], env=env,
                                   capture_output=True, text=True)
            window = found.stdout.split("\n")[0].strip()
            if window:
                break
            time.sleep(0.05)
        if not window:
            print("window_latency: no window", file=sys.stderr)
            return 1
        time.sleep(1.2)
        subprocess.run(["xdotool", "key", "--window", window, "space"], env=env)
        time.sleep(0.5)

        sent = []
        for i in range(key_count):
            key = "7" if i % 2 == 0 else "BackSpace"
            sent.append(boot_ms())
            subprocess.run(["xdotool", "key", "--window", window, key], env=env)
            # Apart by more than a frame and off the cursor's blink
            # boundaries' rhythm, so each key's frame is its own.
            time.sleep(0.137)
        time.sleep(0.3)
    finally:
        clock.terminate()
        clock.wait()
        xvfb.terminate()
        xvfb.wait()

    events = []
    with open(os.path.join(work, "frames.log")) as log:
        for line in log:
            kind, at = line.split()
            events.append((float(at), kind))
    shutil.rmtree(work)
    keys = [at for at, kind in events if kind == "key"]
    frames = [at for at, kind in events if kind == "frame"]
    # The first key (the title's) is not one of the measured ones.
    keys = keys[-key_count:]

    def next_frame(after):
        return next((f for f in frames if f >= after), None)

    received = [next_frame(k) - k for k in keys if next_frame(k) is not None]
    from_send = [next_frame(k) - s for s, k in zip(sent, keys) if next_frame(k) is not None]
    if not received:
        print("window_latency: no key reached the window", file=sys.stderr)
        return 1

    def p95(values):
        ordered = sorted(values)
        return ordered[min(len(ordered) - 1, int(0.95 * len(ordered)))]

    def summary(values):
        return (f"median {statistics.median(values):.2f} ms, 95th {p95(values):.2f} ms, max {max(values):.2f} ms")

    print(f"window_latency: {len(received)} keys typed into the setup dialog")
    print(f"  key received -> frame presented: {summary(received)} (target: within 16.7 ms)")
    print(f"  xdotool started -> frame presented: {summary(from_send)}")
    print(f"figure window.key_to_frame {statistics.median(received):.2f} ms")
    print(f"figure window.key_to_frame.p95 {p95(received):.2f} ms")
    print(f"figure window.xdotool_to_frame {statistics.median(from_send):.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
