#!/usr/bin/env python3
# Builds the extension-to-MIME-type table "mimetypes.ini" from a mime.types file
# (Debian's /etc/mime.types, package media-types): one "extension,type" line per
# extension, extensions in lower case, sorted; a later type for an extension wins.
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_mimetypes.py <mime.types> <mimetypes.ini>")
    src, dst = sys.argv[1], sys.argv[2]
    try:
        with open(src, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        sys.exit("make_mimetypes.py: cannot read %s (%s); install the Debian package media-types" % (src, e.strerror))
    table = {}
    for line in lines:
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        parts = line.split()
        mime, exts = parts[0], parts[1:]
        if "/" not in mime:
            continue
        for ext in exts:
            table[ext.lower()] = mime
    if not table:
        sys.exit("make_mimetypes.py: %s holds no extensions" % src)
    with open(dst, "w", encoding="utf-8", newline="\n") as f:
        f.write("// extension,MIME type; generated from %s\n" % src)
        for ext in sorted(table):
            f.write("%s,%s\n" % (ext, table[ext]))


if __name__ == "__main__":
    main()
