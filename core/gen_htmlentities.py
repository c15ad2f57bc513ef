#!/usr/bin/env python3
# Writes htmlentities.ini, the named character references the program decodes: one line per
# code point "XXXX=&name1; &name2;", taken from the HTML5 list of Python's standard library.
import html.entities
import os
import sys


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: gen_htmlentities.py OUTPUT\n")
        return 2
    by_code = {}
    for name, value in html.entities.html5.items():
        # Only complete references (with ";") that stand for one UTF-16 unit; the ampersand
        # itself is decoded last by the program and must not be listed.
        if not name.endswith(";") or len(value) != 1:
            continue
        code = ord(value)
        if code == 0 or code > 0xFFFF or code == 0x26:
            continue
        by_code.setdefault(code, []).append("&" + name)
    lines = ["// Named character references: hexadecimal code = names separated by blanks.",
             "// Generated at build time; do not edit."]
    for code in sorted(by_code):
        lines.append("%04X=%s" % (code, " ".join(sorted(by_code[code]))))
    out = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
