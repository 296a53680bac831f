#!/usr/bin/env python3
"""The bench's figures against the baseline and the targets, as one table.

Every part of the bench prints its figures as lines of their own,
    figure KEY VALUE UNIT
(KEY and UNIT without spaces), which bench/run_all.sh collects into one
file. bench/targets.txt lists every figure: which way is better (lower or
higher), its target if it has one, and why. This prints, for each figure,
its value, the baseline's (bench/baseline.json), the change, the target and
the marks: REGRESSED when it is worse than the baseline by more than 10%,
MISSED TARGET when it is beyond its target, improved when it is better than
the baseline by more than 10%. The last line counts them. A report: the
exit status is 0 whatever the marks.

With --write-baseline the figures become the new baseline instead.

Usage: bench/compare.py FIGURES [--baseline FILE] [--targets FILE]
       bench/compare.py FIGURES --write-baseline FILE --commit C --date D [--machine TEXT]
"""
import argparse
import decimal
import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Worse or better than the baseline by more than this share is marked.
THRESHOLD = 0.10


def read_figures(path):
    """{key: (value, unit, text as printed)} in the order printed; a key
    printed twice keeps its last value."""
    figures = {}
    with open(path) as lines:
        for line in lines:
            words = line.split()
            if len(words) != 4 or words[0] != "figure":
                continue
            try:
                value = float(words[2])
            except ValueError:
                print(f"compare: not a number: {line.strip()}", file=sys.stderr)
                continue
            figures.pop(words[1], None)
            figures[words[1]] = (value, words[3], words[2])
    return figures


def read_targets(path):
    """{key: (better, target or None, reason)} in the table's order."""
    targets = {}
    with open(path) as lines:
        for number, line in enumerate(lines, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            words = line.split(None, 3)
            if len(words) < 3 or words[1] not in ("lower", "higher"):
                raise SystemExit(f"{path}:{number}: expected KEY lower|higher TARGET|- REASON")
            targets[words[0]] = (words[1], None if words[2] == "-" else float(words[2]),
                                 words[3].strip() if len(words) > 3 else "")
    return targets


def read_baseline(path):
    if not path or not os.path.exists(path):
        return {"figures": {}}
    with open(path) as source:
        # Decimals keep the places a value was printed with.
        return json.load(source, parse_float=decimal.Decimal)


def decimals(text):
    return len(text.split(".")[1]) if "." in text else 0


def shown(value, places):
    return f"{value:.{places}f}"


def compare(figures, targets, baseline):
    """The table's rows and the counts."""
    base = baseline.get("figures", {})
    keys = [key for key in targets if key in figures or key in base]
    keys += [key for key in figures if key not in targets]
    keys += [key for key in base if key not in targets and key not in figures]
    rows = []
    counts = {"regressed": 0, "missed": 0, "improved": 0, "new": 0, "unmeasured": 0, "unlisted": 0}
    for key in keys:
        better, target, _ = targets.get(key, (None, None, ""))
        marks = []
        old = base.get(key)
        if key in figures:
            value, unit, text = figures[key]
            places = decimals(text)
            value_text = text
        else:
            value = None
            unit = old["unit"]
            places = decimals(str(old["value"]))
            value_text = "not measured"
            counts["unmeasured"] += 1
        if old is None:
            base_text, change_text = "new", ""
            counts["new"] += 1
        else:
            base_text = shown(float(old["value"]), places)
            change_text = ""
            if value is not None and old["unit"] != unit:
                change_text = f"was in {old['unit']}"
            elif value is not None:
                was = float(old["value"])
                if was != 0:
                    change = (value - was) / abs(was)
                    change_text = f"{change * 100:+.1f}%"
                else:
                    change = 0.0 if value == 0 else math.copysign(math.inf, value)
                    change_text = "+0.0%" if value == 0 else "from 0"
                worse = change if better == "lower" else -change
                if better is not None and worse > THRESHOLD:
                    marks.append("REGRESSED")
                    counts["regressed"] += 1
                elif better is not None and worse < -THRESHOLD:
                    marks.append("improved")
                    counts["improved"] += 1
        if better is None:
            better_text = "?"
            counts["unlisted"] += 1
        else:
            better_text = better
        target_text = ""
        if target is not None:
            bound = "at most" if better == "lower" else "at least"
            target_text = f"{bound} {target:g}"
            if value is not None and (value > target if better == "lower" else value < target):
                marks.insert(0, "MISSED TARGET")
                counts["missed"] += 1
        rows.append((key, value_text, base_text, unit, change_text, better_text, target_text, " ".join(marks)))
    return rows, counts


def plural(count, one, many):
    return f"{count} {one if count == 1 else many}"


def print_table(rows, counts, baseline, targets_path):
    header = ("figure", "value", "baseline", "unit", "change", "better", "target", "marks")
    widths = [max(len(row[column]) for row in rows + [header]) for column in range(len(header))]
    right = {1, 2, 4}
    if baseline.get("commit"):
        print(f"baseline: commit {baseline['commit']} of {baseline.get('date', '?')}"
              + (f"; {baseline['machine']}" if baseline.get("machine") else ""))
    else:
        print("baseline: none (make bench-baseline writes bench/baseline.json)")
    print(f"marks: REGRESSED worse than the baseline by more than {THRESHOLD:.0%}, MISSED TARGET beyond its target "
          f"(targets and why: {targets_path}), improved better by more than {THRESHOLD:.0%}")
    for row in [header] + rows:
        cells = [cell.rjust(width) if column in right else cell.ljust(width)
                 for column, (cell, width) in enumerate(zip(row, widths))]
        print("  ".join(cells).rstrip())
    if counts["unlisted"]:
        print(f"{plural(counts['unlisted'], 'figure is', 'figures are')} not in {targets_path}: "
              "no direction, not judged")
    measured = len(rows) - counts["unmeasured"]
    print(f"bench: {plural(counts['regressed'], 'regression', 'regressions')}, "
          f"{plural(counts['missed'], 'missed target', 'missed targets')}, "
          f"{counts['improved']} improved, {counts['new']} new, {counts['unmeasured']} not measured "
          f"({measured} figures measured)")


def write_baseline(path, figures, commit, date, machine):
    # One figure a line, so that a new baseline's diff reads figure by
    # figure; each value as it was printed, its places with it.
    def number(value, text):
        return text if re.fullmatch(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?", text) else json.dumps(value)

    lines = [f'  {json.dumps(key)}: {{"value": {number(value, text)}, "unit": {json.dumps(unit)}}}'
             for key, (value, unit, text) in figures.items() if math.isfinite(value)]
    with open(path, "w") as out:
        out.write("{\n")
        out.write(f'  "commit": {json.dumps(commit)},\n  "date": {json.dumps(date)},\n')
        out.write(f'  "machine": {json.dumps(machine)},\n')
        out.write('  "figures": {\n  ' + ",\n  ".join(lines) + "\n  }\n}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("figures")
    parser.add_argument("--baseline", default=os.path.join(HERE, "baseline.json"))
    parser.add_argument("--targets", default=os.path.join(HERE, "targets.txt"))
    parser.add_argument("--write-baseline", metavar="FILE")
    parser.add_argument("--commit", default="unknown")
    parser.add_argument("--date", default="unknown")
    parser.add_argument("--machine", default="")
    options = parser.parse_args()
    figures = read_figures(options.figures)
    if options.write_baseline:
        write_baseline(options.write_baseline, figures, options.commit, options.date, options.machine)
        print(f"bench: {len(figures)} figures written to {options.write_baseline} (commit {options.commit})")
        return 0
    rows, counts = compare(figures, read_targets(options.targets), read_baseline(options.baseline))
    print_table(rows, counts, read_baseline(options.baseline), os.path.relpath(options.targets))
    return 0


if __name__ == "__main__":
    sys.exit(main())
