#!/usr/bin/env python3
"""Compares the words of two PDFs and their positions: same words in the same
order on every page, each box within TOLERANCE millimetres. The emission
clock (a time of day) may differ. Prints the first differences; exit 1 on any.

A box's top is left out: the reader puts it at the font's ascent as the
writing platform's font engine reports it (Windows and Linux differ by more
than a millimetre for the same bold font), not where the glyphs are drawn.
Left, right and bottom (the baseline's side) are where the ink is."""
import re
import subprocess
import sys

POINTS_PER_MM = 72 / 25.4
CLOCK = re.compile(r"^\d{2}:\d{2}(:\d{2})?$")
WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')


def pages(path):
    html = subprocess.run(["pdftotext", "-bbox", path, "-"], check=True, capture_output=True, text=True).stdout
    result = []
    for page in html.split("<page ")[1:]:
        result.append([(m.group(5), tuple(float(v) for v in m.groups()[:4])) for m in WORD.finditer(page)])
    return result


def main():
    reference, candidate, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
    expected, actual = pages(reference), pages(candidate)
    problems = []
    if len(expected) != len(actual):
        problems.append(f"{len(actual)} pages where {len(expected)} were expected")
    worst = 0.0
    for number, (want, got) in enumerate(zip(expected, actual), start=1):
        if len(want) != len(got):
            problems.append(f"page {number}: {len(got)} words where {len(want)} were expected")
        for (text, box), (other, other_box) in zip(want, got):
            if text != other and not (CLOCK.match(text) and CLOCK.match(other)):
                problems.append(f"page {number}: '{other}' where '{text}' was expected")
                break
            left, _, right, bottom = box
            other_left, _, other_right, other_bottom = other_box
            distance = max(abs(left - other_left), abs(right - other_right), abs(bottom - other_bottom)) / POINTS_PER_MM
            worst = max(worst, distance)
            if distance > tolerance:
                problems.append(f"page {number}: '{text}' {distance:.2f} mm away")
    words = sum(len(p) for p in expected)
    print(f"{len(expected)} pages, {words} words, largest distance {worst:.3f} mm")
    for problem in problems[:20]:
        print(problem)
    return 1 if problems or words == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
