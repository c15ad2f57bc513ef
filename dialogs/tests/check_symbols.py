#!/usr/bin/env python3
"""Checks a dump of the insert-symbol table (name TAB hex code per line) against the
HTML 4 entity table of Python's standard library: every code point matches its name,
there are 122 rows, and sigmaf, weierp, image and real are absent."""
import html.entities
import sys


def main(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            name, code = line.rstrip("\n").split("\t")
            rows.append((name, int(code, 16)))
    errors = []
    if len(rows) != 122:
        errors.append("rows: %d" % len(rows))
    names = [n for n, _ in rows]
    for absent in ("sigmaf", "weierp", "image", "real"):
        if absent in names:
            errors.append("present: " + absent)
    if len(set(names)) != len(names):
        errors.append("duplicate names")
    for name, code in rows:
        want = html.entities.name2codepoint.get(name)
        if want != code:
            errors.append("%s: U+%04X, expected %s" % (name, code, "none" if want is None else "U+%04X" % want))
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
