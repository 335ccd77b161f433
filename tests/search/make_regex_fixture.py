#!/usr/bin/env python3
"""Makes regex_fixture.inc: expected leftmost-first match spans of random
patterns over random subjects, as Python's `re` finds them. Run once by hand
when the cases should change; the output is kept with the tests.

Only the syntax both engines read the same way is generated: plain
characters, ., classes with ] or - first and ranges, ^ and $, groups, |, and
*, + and ? (* and + only on pieces that cannot match the empty string)."""
import random
import re
import sys

ALPHABET = "aaabbbcccx-_].*(|"
rng = random.Random(20240611)


def lit():
    c = rng.choice("abcx-_]")
    return c if c not in "]" or rng.random() < 0.5 else "\\]"


def cls():
    forms = ["[abc]", "[a-c]", "[^a-c]", "[]x]", "[a-]", "[^]x]", "[-_]", "[x]", "[^a]", "[b-x]", "[]a-c]"]
    return rng.choice(forms)


def atom(depth):
    """Returns (text, has_width)."""
    r = rng.random()
    if r < 0.45:
        return lit(), True
    if r < 0.55:
        return ".", True
    if r < 0.70:
        return cls(), True
    if r < 0.75:
        return rng.choice(["\\.", "\\*", "\\(", "\\|"]), True
    if depth < 2 and r < 0.95:
        text, width = expr(depth + 1)
        return "(" + text + ")", width
    return rng.choice(["^", "$"]), False


def piece(depth):
    text, width = atom(depth)
    if text in ("^", "$"):
        return text, False
    r = rng.random()
    if r < 0.15 and width:
        return text + "*", False
    if r < 0.30 and width:
        return text + "+", True
    if r < 0.40:
        return text + "?", False
    return text, width


def branch(depth):
    n = rng.choice([0, 1, 1, 2, 2, 3, 4]) if depth else rng.choice([1, 2, 3, 4])
    parts = [piece(depth) for _ in range(n)]
    return "".join(p[0] for p in parts), any(p[1] for p in parts)


def expr(depth=0):
    n = 1 if rng.random() < 0.7 else rng.choice([2, 3])
    branches = [branch(depth) for _ in range(n)]
    return "|".join(b[0] for b in branches), all(b[1] for b in branches)


def c_string(s):
    out = '"'
    for ch in s:
        if ch in '"\\':
            out += "\\" + ch
        else:
            out += ch
    return out + '"'


def main():
    rows = []
    seen = set()
    while len(rows) < 1800:
        pattern, _ = expr()
        if pattern in seen:
            continue
        seen.add(pattern)
        try:
            compiled = re.compile(pattern)
        except re.error:
            continue
        if compiled.groups > 9:
            continue
        for _ in range(3):
            # Mostly the pattern's own characters, so that matches are common.
            own = [c for c in pattern if c not in "\\^$()|*+?[]"] or ["a"]
            pool = own * 3 + list(ALPHABET)
            subject = "".join(rng.choice(pool) for _ in range(rng.randint(0, 12)))
            start = rng.randint(0, len(subject))
            m = compiled.search(subject, start)
            span = m.span() if m else (-1, -1)
            rows.append((pattern, subject, start, span))
    with open(sys.argv[1] if len(sys.argv) > 1 else "regex_fixture.inc", "w") as out:
        out.write("// Made by make_regex_fixture.py with Python's re: pattern, subject, start, match span.\n")
        for pattern, subject, start, (b, e) in rows:
            out.write("{%s, %s, %d, %d, %d},\n" % (c_string(pattern), c_string(subject), start, b, e))


main()
