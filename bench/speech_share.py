#!/usr/bin/env python3
"""How much of a game the announcements talk, at each level.

Plays tests/sim/blitz_game.script (5 minutes, 3-second increments, until
White's flag falls) in the simulator at each level of --announce and adds
up how long each announcement is heard: its speech time, or less when the
next one comes first and replaces it, as speech-dispatcher and the browser
do. Prints each level's share of the play time. The speech time is
measured with espeak-ng (its default voice and rate, the WAV file's length
without its silence at either end) when it is installed, and estimated
from the words at espeak-ng's default 175 words a minute otherwise; the
output says which. Target: brief at most a fifth.

Usage: bench/speech_share.py [BUILD_DIR]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

LEVELS = ("brief", "normal", "full")
WORDS_PER_MINUTE = 175
# Quieter than this (of full scale) counts as silence at a file's ends.
SILENCE = 0.01


def unquote(text):
    """The simulator's quoting undone: \\" \\\\ \\xHH and the control escapes."""
    escapes = {"r": "\r", "n": "\n", "t": "\t", "e": "\x1b", '"': '"', "\\": "\\"}
    out, at = [], 0
    while at < len(text):
        if text[at] == "\\" and at + 1 < len(text):
            code = text[at + 1]
            if code == "x":
                out.append(chr(int(text[at + 2:at + 4], 16)))
                at += 4
                continue
            out.append(escapes.get(code, code))
            at += 2
            continue
        out.append(text[at])
        at += 1
    return "".join(out)


def number_words(number):
    """How many words espeak says for a whole number below ten thousand."""
    if number < 21 or (number < 100 and number % 10 == 0):
        return 1
    if number < 100:
        return 2
    if number < 1000:
        return 2 + (number_words(number % 100) + 1 if number % 100 else 0)
    return 2 + (number_words(number % 1000) if number % 1000 else 0)


def estimated_seconds(text):
    words = 0
    for token in re.findall(r"[A-Za-z]+|\d+", text):
        words += number_words(int(token)) if token.isdigit() else 1
    return words * 60.0 / WORDS_PER_MINUTE


class espeak_meter:
    def __init__(self):
        self.work = tempfile.mkdtemp()
        self.known = {}

    def seconds(self, text):
        if text not in self.known:
            path = os.path.join(self.work, "said.wav")
            subprocess.run(["espeak-ng", "-w", path, text], check=True, stderr=subprocess.DEVNULL)
            self.known[text] = self.voiced_seconds(path)
        return self.known[text]

    @staticmethod
    def voiced_seconds(path):
        with wave.open(path) as sound:
            rate, width, frames = sound.getframerate(), sound.getsampwidth(), sound.readframes(sound.getnframes())
        if width != 2:
            return len(frames) / width / rate
        samples = memoryview(frames).cast("h")
        loud = [index for index, sample in enumerate(samples) if abs(sample) > SILENCE * 32768]
        return (loud[-1] - loud[0] + 1) / rate if loud else 0.0


def run_level(simulator, script, level, work):
    log = os.path.join(work, level + ".log")
    subprocess.run([simulator, "--script", script, "--log", log, "--", "--time-control=300+3", "--announce=" + level],
                   stdout=subprocess.DEVNULL, check=False)
    said, play_from_ms, end_ms = [], 0, 0
    with open(log) as lines:
        for line in lines:
            ms, _, rest = line.rstrip("\n").partition(" ")
            if rest.startswith("graphics"):
                play_from_ms, said = int(ms), []  # the title was graphics too: play is the last
            elif rest.startswith("say "):
                said.append((int(ms), unquote(rest[5:-1])))
            elif rest.startswith("exit"):
                end_ms = int(ms)
    return said, play_from_ms, end_ms


def heard_seconds(said, end_ms, seconds_of):
    total = 0.0
    for index, (ms, text) in enumerate(said):
        until_ms = said[index + 1][0] if index + 1 < len(said) else end_ms
        total += min(seconds_of(text), (until_ms - ms) / 1000.0)
    return total


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    here = os.path.dirname(os.path.abspath(__file__))
    script = os.path.join(here, "..", "tests", "sim", "blitz_game.script")
    simulator = os.path.join(build, "src", "hosts", "sim", "kalvendrome-sim")
    if not os.access(simulator, os.X_OK):
        print(f"speech_share: no {simulator} (build first)", file=sys.stderr)
        return 66
    if shutil.which("espeak-ng"):
        meter = espeak_meter()
        seconds_of, how = meter.seconds, "measured with espeak-ng (default voice and rate, silence at the ends left out)"
    else:
        seconds_of = estimated_seconds
        how = f"estimated from the words at {WORDS_PER_MINUTE} a minute (espeak-ng is not installed)"
    work = tempfile.mkdtemp()
    print(f"speech share of a 5+3 game's play time, {how}:")
    for level in LEVELS:
        said, play_from_ms, end_ms = run_level(simulator, script, level, work)
        play_s = (end_ms - play_from_ms) / 1000.0
        heard = heard_seconds(said, end_ms, seconds_of)
        words = heard_seconds(said, end_ms, estimated_seconds)
        target = " (target at most 20%)" if level == "brief" else ""
        print(f"  {level:6} {100 * heard / play_s:5.1f}%{target}: {heard:6.1f} s of {play_s:.0f} s in "
              f"{len(said)} announcements (from the words: {100 * words / play_s:.1f}%)")
        print(f"figure speech.{level} {100 * heard / play_s:.1f} %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
