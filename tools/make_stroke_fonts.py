#!/usr/bin/env python3
"""Builds the stroked fonts (src/platform/private/fonts/triplex_font.cpp and
gothic_font.cpp) from Hershey font files (.jhf).

Each glyph becomes pen moves in whole font units, relative to the character
origin: x to the right from the left end of its advance, y downwards from
the baseline. The scale makes the capital top ('H') to the descender bottom
('p') measure the font's height in units. Triplex digits and colon get fixed
advances with their ink centred, so that time texts have a fixed layout and
each character's ink stays inside its own cell; a digit whose ink would end
past FIXED_INK_RIGHT_LIMIT is drawn narrower instead.
Usage: make_stroke_fonts.py [hershey_dir [output_dir]]
"""
import os
import sys
from fractions import Fraction
from math import floor

DEFAULT_HERSHEY_DIR = "/usr/share/hershey-fonts"
DEFAULT_OUTPUT_DIR = os.path.join(os.path.dirname(__file__), "..", "src", "platform", "private", "fonts")

# At size 5 (4/3 pixel per unit) unit 15 is the cell's 21st pixel. Black's
# time text is drawn at x 460, so its last digit's cell starts at x 618 and
# its ink then ends by x 638, whole on the screen with a column to spare.
FIXED_INK_RIGHT_LIMIT = 15

FIRST_CODE = 32
LAST_CODE = 126

# The Hershey letters are wide for the program's screen layout ("Black" at
# x 530 in size 5 must end before x 640, "***paused***" at x 197 is centred
# on x 316, the title must fit across the screen), so each font is also
# narrowed by a width factor. The Triplex factor also keeps the last digit of
# a time text drawn at x 460 in size 5 on the screen.
FONTS = (
    # variable, source, output, height in units, width factor, fixed advances
    ("triplex_stroke_font", "rowmant.jhf", "triplex_font.cpp", 31, Fraction(3, 4),
     {**{str(d): 21 for d in range(10)}, ":": 7}),
    ("gothic_stroke_font", "gothiceng.jhf", "gothic_font.cpp", 32, Fraction(17, 20), {}),
)


def read_jhf(path):
    """Glyphs in file order: (left, right, strokes), coordinates y down."""
    glyphs = []
    pending = ""
    for raw in open(path, encoding="ascii"):
        pending += raw.rstrip("\r\n")
        if len(pending) < 8:
            continue
        count = int(pending[5:8])
        if len(pending) < 8 + 2 * count:
            continue  # the record goes on on the next line
        body = pending[8:8 + 2 * count]
        pending = ""
        left, right = ord(body[0]) - ord("R"), ord(body[1]) - ord("R")
        strokes = [[]]
        for index in range(1, count):
            pair = body[2 * index:2 * index + 2]
            if pair == " R":
                strokes.append([])
            else:
                strokes[-1].append((ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
        glyphs.append((left, right, [stroke for stroke in strokes if stroke]))
    return glyphs


def nearest(value):
    return floor(value + Fraction(1, 2))


def ink_box(strokes):
    xs = [x for stroke in strokes for x, _ in stroke]
    ys = [y for stroke in strokes for _, y in stroke]
    return min(xs), max(xs), min(ys), max(ys)


def convert(glyphs, height_units, width_factor, fixed_advances):
    def glyph_of(character):
        return glyphs[ord(character) - FIRST_CODE]

    cap_top = ink_box(glyph_of("H")[2])[2]
    baseline = ink_box(glyph_of("H")[2])[3]
    descender_bottom = ink_box(glyph_of("p")[2])[3]
    scale = Fraction(height_units, descender_bottom - cap_top)
    x_scale = scale * width_factor

    converted = []
    for code in range(FIRST_CODE, LAST_CODE + 1):
        left, right, strokes = glyph_of(chr(code))
        glyph_x_scale = x_scale
        if chr(code) in fixed_advances:
            advance = fixed_advances[chr(code)]
            low, high, _, _ = ink_box(strokes)
            centre = Fraction(low + high, 2)
            # Ink centred in the cell that would end past the limit is drawn
            # narrower about its left end, which stays where it was: every
            # advance and position keeps its value, only the strokes close up.
            ink_left = (low - centre) * x_scale + Fraction(advance, 2)
            ink_right = (high - centre) * x_scale + Fraction(advance, 2)
            if ink_right > FIXED_INK_RIGHT_LIMIT:
                glyph_x_scale = x_scale * (FIXED_INK_RIGHT_LIMIT - ink_left) / (ink_right - ink_left)
                centre = low + (Fraction(advance, 2) - ink_left) / glyph_x_scale
        else:
            advance = nearest((right - left) * x_scale)
            centre = Fraction(left + right, 2)
        unit_strokes = []
        for stroke in strokes:
            points = []
            for x, y in stroke:
                point = (nearest((x - centre) * glyph_x_scale + Fraction(advance, 2)), nearest((y - baseline) * scale))
                if not points or points[-1] != point:
                    points.append(point)
            if len(points) == 1:
                points.append(points[0])  # a dot: one pixel
            unit_strokes.append(points)
        if chr(code) in fixed_advances:
            xs = [x for stroke in unit_strokes for x, _ in stroke]
            if min(xs) < 0 or max(xs) > min(FIXED_INK_RIGHT_LIMIT, advance - 1):
                raise SystemExit(f"{chr(code)!r}: ink {min(xs)}..{max(xs)} leaves its {advance}-unit cell")
        converted.append((code, advance, unit_strokes))
    return scale, x_scale, converted


def emit(variable, source, height_units, scale, x_scale, converted):
    lines = [
        f"// Generated by tools/make_stroke_fonts.py from the Hershey font {source}",
        f"// (scaled by {scale.numerator}/{scale.denominator} upright, {x_scale.numerator}/{x_scale.denominator} across);",
        "// do not edit by hand. See NOTICE.",
        '#include "platform/private/fonts/stroke_fonts.h"',
        "",
        "namespace {",
        "",
        "constexpr stroke_point points[] = {",
    ]
    glyph_lines = []
    first = 0
    for code, advance, strokes in converted:
        entries = []
        for stroke in strokes:
            for index, (x, y) in enumerate(stroke):
                entries.append(f"{{{x}, {y}, {0 if index == 0 else 1}}}")
        shown = {" ": "space", "\\": "backslash"}.get(chr(code), chr(code))
        if entries:
            lines.append(f"    // {code} {shown}")
            for start in range(0, len(entries), 8):
                lines.append("    " + ", ".join(entries[start:start + 8]) + ",")
        glyph_lines.append(f"    {{{advance}, {first}, {len(entries)}}},  // {code} {shown}")
        first += len(entries)
    lines += [
        "};",
        "",
        "constexpr stroke_glyph glyphs[stroke_glyph_count] = {",
        *glyph_lines,
        "};",
        "",
        "}  // namespace",
        "",
        f"extern const stroke_font {variable} = {{{height_units}, glyphs, points}};",
        "",
    ]
    return "\n".join(lines)


def main():
    arguments = sys.argv[1:]
    hershey_dir = arguments[0] if len(arguments) > 0 else DEFAULT_HERSHEY_DIR
    output_dir = arguments[1] if len(arguments) > 1 else DEFAULT_OUTPUT_DIR
    for variable, source, output, height_units, width_factor, fixed_advances in FONTS:
        glyphs = read_jhf(os.path.join(hershey_dir, source))
        if len(glyphs) < LAST_CODE - FIRST_CODE + 1:
            raise SystemExit(f"{source}: only {len(glyphs)} glyphs")
        scale, x_scale, converted = convert(glyphs, height_units, width_factor, fixed_advances)
        path = os.path.normpath(os.path.join(output_dir, output))
        with open(path, "w") as file:
            file.write(emit(variable, source, height_units, scale, x_scale, converted))
        count = sum(len(stroke) for _, _, strokes in converted for stroke in strokes)
        print(f"{path}: {count} points")


if __name__ == "__main__":
    main()
