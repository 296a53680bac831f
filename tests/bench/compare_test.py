#!/usr/bin/env python3
"""bench/compare.py on a small fixture: the marks for each way a figure can
stand against its baseline and its target, the counts of the last line, a
baseline written and read back, and the README's table of targets against
bench/targets.txt.

Usage: compare_test.py SOURCE_DIR
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
COMPARE = os.path.join(SOURCE, "bench", "compare.py")

TARGETS = """\
# KEY BETTER TARGET WHY
size             lower   300  small
speed            higher  100  fast
memory           lower   6    small
latency          lower   -    quick
ratio            higher  -    fast
lost             lower   0    none
gone             lower   -    no longer measured
fresh            lower   -    new this time
"""
BASELINE = {"commit": "abc1234", "date": "2027-01-05T01:00Z", "machine": "15 cores", "figures": {
    "size": {"value": 352, "unit": "KB"},
    "speed": {"value": 200, "unit": "x"},
    "memory": {"value": 11.5, "unit": "MB"},
    "latency": {"value": 2.0, "unit": "ms"},
    "ratio": {"value": 1.0, "unit": "x"},
    "lost": {"value": 0, "unit": "turns"},
    "gone": {"value": 5, "unit": "ms"},
}}
FIGURES = """\
some text a part prints around its figures
figure size 435 KB
figure speed 150 x
figure memory 11.0 MB
figure latency 1.50 ms
figure ratio 1.05 x
figure lost 3 turns
figure fresh 7 ms
figure unlisted 1 x
figure broken x ms
"""


def run(*arguments):
    result = subprocess.run([sys.executable, COMPARE, *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"compare.py exited {result.returncode}: {result.stderr}")
    return result.stdout


class Comparison(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.targets = cls.path("targets.txt", TARGETS)
        cls.baseline = cls.path("baseline.json", json.dumps(BASELINE))
        cls.figures = cls.path("figures.txt", FIGURES)
        cls.output = run(cls.figures, "--baseline", cls.baseline, "--targets", cls.targets)
        lines = cls.output.splitlines()
        cls.rows = {line.split()[0]: line for line in lines if line.split() and line.split()[0] in
                    ("size", "speed", "memory", "latency", "ratio", "lost", "gone", "fresh", "unlisted")}

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    @classmethod
    def path(cls, name, text):
        path = os.path.join(cls.work.name, name)
        with open(path, "w") as out:
            out.write(text)
        return path

    def cells(self, key):
        return self.rows[key].split()

    def test_each_figure_is_marked_by_its_direction_and_target(self):
        # (figure, words its row holds, words it must not hold)
        cases = [
            ("size", ["435", "352", "KB", "+23.6%", "lower", "at most 300", "MISSED TARGET REGRESSED"], ["improved"]),
            ("speed", ["150", "200", "-25.0%", "higher", "at least 100", "REGRESSED"], ["MISSED"]),
            ("memory", ["11.0", "11.5", "-4.3%", "at most 6", "MISSED TARGET"], ["REGRESSED", "improved"]),
            ("latency", ["1.50", "2.00", "-25.0%", "improved"], ["REGRESSED", "MISSED"]),
            ("ratio", ["1.05", "1.00", "+5.0%"], ["REGRESSED", "improved"]),
            ("lost", ["3", "0", "from 0", "MISSED TARGET REGRESSED"], []),
            ("gone", ["not measured", "5"], ["REGRESSED", "MISSED"]),
            ("fresh", ["7", "new"], ["REGRESSED", "MISSED"]),
            ("unlisted", ["1", "new", " ? "], ["REGRESSED"]),
        ]
        for key, present, absent in cases:
            with self.subTest(key):
                row = self.rows[key] + " "
                for text in present:
                    self.assertIn(text, row)
                for text in absent:
                    self.assertNotIn(text, row)

    def test_columns_line_up(self):
        header = next(line for line in self.output.splitlines() if line.startswith("figure "))
        at = header.index("baseline") + len("baseline")
        for key in ("size", "speed", "memory", "latency"):
            self.assertEqual(self.rows[key][at - 1], self.cells(key)[2][-1], key)

    def test_last_line_counts_the_marks(self):
        self.assertEqual(self.output.splitlines()[-1],
                         "bench: 3 regressions, 3 missed targets, 1 improved, 2 new, 1 not measured "
                         "(8 figures measured)")
        self.assertIn("baseline: commit abc1234 of 2027-01-05T01:00Z; 15 cores", self.output)
        self.assertIn("1 figure is not in", self.output)

    def test_a_written_baseline_reads_back_unchanged(self):
        written = os.path.join(self.work.name, "written.json")
        run(self.figures, "--write-baseline", written, "--commit", "def5678", "--date", "2027-01-06T00:00Z",
            "--machine", "a test")
        with open(written) as source:
            baseline = json.load(source)
        self.assertEqual((baseline["commit"], baseline["date"], baseline["machine"]),
                         ("def5678", "2027-01-06T00:00Z", "a test"))
        self.assertEqual(baseline["figures"]["size"], {"value": 435, "unit": "KB"})
        self.assertEqual(baseline["figures"]["latency"], {"value": 1.5, "unit": "ms"})
        self.assertNotIn("broken", baseline["figures"])
        again = run(self.figures, "--baseline", written, "--targets", self.targets)
        self.assertIn("bench: 0 regressions, 3 missed targets, 0 improved, 0 new, 0 not measured", again)
        self.assertRegex(again, r"\nlatency +1\.50 +1\.50 +ms +\+0\.0%")
        # Not measured, a figure shows the baseline's value as it was printed.
        unmeasured = run(self.path("empty.txt", ""), "--baseline", written, "--targets", self.targets)
        self.assertRegex(unmeasured, r"\nlatency +not measured +1\.50 +ms ")

    def test_no_baseline_makes_every_figure_new(self):
        output = run(self.figures, "--baseline", os.path.join(self.work.name, "none.json"), "--targets", self.targets)
        self.assertIn("baseline: none", output)
        self.assertIn("0 regressions, 3 missed targets, 0 improved, 8 new, 0 not measured", output)


class TargetsInTheReadme(unittest.TestCase):
    def test_the_readme_gives_each_target_of_the_table(self):
        with open(os.path.join(SOURCE, "bench", "targets.txt")) as source:
            targets = {}
            for line in source:
                words = line.split()
                if words and not words[0].startswith("#") and words[2] != "-":
                    targets[words[0]] = ("at most " if words[1] == "lower" else "at least ") + words[2]
        with open(os.path.join(SOURCE, "README.md")) as source:
            readme = source.read()
        self.assertTrue(targets)
        for key, bound in targets.items():
            with self.subTest(key):
                pattern = rf"\| `{re.escape(key)}` \|[^|\n]*\| {re.escape(bound)}\b"
                self.assertTrue(re.search(pattern, readme), f"README.md has no row | `{key}` | ... | {bound}")


if __name__ == "__main__":
    unittest.main()
