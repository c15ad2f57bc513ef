#!/usr/bin/env python3
"""Checks scripts run by script_runner against Python's own libraries.

Usage: script_runner_check.py SCRIPT_RUNNER SCRATCH_FOLDER

Runs plug-in scripts through the script_runner program (several files in one process, each
its own plug-in run) and compares what they print with zlib, struct, hashlib, urllib.parse,
xml.etree and xmllint. Prints every mismatch; the exit status is the number of failures.
"""
import hashlib
import json
import os
import struct
import subprocess
import sys
import urllib.parse
import xml.etree.ElementTree as ET
import zlib

RUNNER, SCRATCH = sys.argv[1], sys.argv[2]
failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}:\n  got  {got!r}\n  want {want!r}")


def unescape(line):
    """Undoes script_runner's one-line form ("\\\\", "\\r", "\\n")."""
    out, i = [], 0
    while i < len(line):
        c = line[i]
        if c == "\\" and i + 1 < len(line):
            out.append({"\\": "\\", "r": "\r", "n": "\n"}.get(line[i + 1], line[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def run_scripts(*codes):
    """Runs each code as one file, all in one script_runner process."""
    paths = []
    for n, code in enumerate(codes):
        p = os.path.join(SCRATCH, f"s{len(os.listdir(SCRATCH))}_{n}.js")
        with open(p, "w", encoding="utf-8") as f:
            f.write(code)
        paths.append(p)
    r = subprocess.run([RUNNER] + paths, capture_output=True, timeout=300)
    lines = r.stdout.decode("utf-8").split("\n")[:-1]
    return r.returncode, [unescape(x) for x in lines]


def js(value):
    return json.dumps(value)


# ---- a database changed and saved in one run, read in the next; unsaved changes are gone ----
db = os.path.join(SCRATCH, "runner.kvx")
D = "/Viduruvid/data/"
rc, out = run_scripts(
    f"var x = new CDbItem(); var F = {js(D)} + 'f/';"
    f"JSON.stringify([x.open({js(db)}), x.createFolder(F), x.saveUtf8(F + 'a.txt', 'abc'),"
    " x.saveBytes(F + 'b.bin', new CByteArray('0001ff', 'hex')), x.setFolderHint(F, 'Eff'), x.save()])",
    f"var x = new CDbItem(); x.open({js(db)}); var F = {js(D)} + 'f/';"
    "JSON.stringify([x.getFolderHint(F), x.getFileSize(F + 'a.txt'), x.loadText(F + 'a.txt'),"
    " x.loadBytes(F + 'b.bin').toStr('hex'), x.listFiles(F)])",
    f"var x = new CDbItem(); x.open({js(db)}); x.createFolder({js(D)} + 'tmp/');"
    f" x.saveUtf8({js(D)} + 'f/a.txt', 'changed'); x.close()",
    f"var x = new CDbItem(); x.open({js(db)}); JSON.stringify([x.folderExists({js(D)} + 'tmp/'),"
    f" x.loadText({js(D)} + 'f/a.txt')])",
    f"var x = new CDbItem(); x.open({js(db)}); x.createFolder({js(D)} + 'tmp/'); throw new Error('stop here');",
    f"var x = new CDbItem(); x.open({js(db)}); x.folderExists({js(D)} + 'tmp/')",
)
check("runs: exit status after a throw", rc, 1)
check("run 1", out[0], "[true,true,6,3,true,true]")
check("run 2 reads what run 1 saved", json.loads(out[1]), ["Eff", 6, "abc", "0001ff", ["a.txt", "b.bin"]])
check("run 3", out[2], "true")
check("run 4 sees no unsaved change", json.loads(out[3]), [False, "abc"])
check("run 5 threw", out[4].startswith("Error: stop here"), True)
check("run 6 sees nothing of run 5", out[5], "false")

# ---- byte arrays: compression, digests and percent-encoding against Python ----
samples = ["", "a", "hello hello hello hello", "caf\u00e9 \u2603 " * 50, "".join(chr(i) for i in range(32, 127))]
codes = []
for s in samples:
    codes.append(
        f"var b = new CByteArray({js(s)}, 'utf8'); JSON.stringify([b.compress().toStr('hex'),"
        " b.compress('zlib', 9).toStr('hex'), b.compress('zlib', 0).toStr('hex'),"
        " ['sha1', 'sha224', 'sha256', 'sha384', 'sha512', 'adler32'].map(function(a) { return b.digest(a); }),"
        " b.percentEncoded().toStr('latin1'), b.percentEncoded('/ ').toStr('latin1'),"
        " b.digest('sha256', true).toStr('hex')])")
    data = s.encode("utf-8")
    if data:
        packed = struct.pack(">I", len(data)) + zlib.compress(data)
        codes.append(f"new CByteArray({js(packed.hex())}, 'hex').uncompress().toStr('utf8')")
rc, out = run_scripts(*codes)
check("byte arrays: exit status", rc, 0)
k = 0
for s in samples:
    data = s.encode("utf-8")
    got = json.loads(out[k])
    k += 1
    want_c = (struct.pack(">I", len(data)) + zlib.compress(data)).hex() if data else ""
    check(f"compress {s[:20]!r}", got[0], want_c)
    check(f"compress level 9 {s[:20]!r}",
          got[1], (struct.pack(">I", len(data)) + zlib.compress(data, 9)).hex() if data else "")
    check(f"compress level 0 {s[:20]!r}",
          got[2], (struct.pack(">I", len(data)) + zlib.compress(data, 0)).hex() if data else "")
    want_d = [hashlib.new(a, data).hexdigest() for a in ("sha1", "sha224", "sha256", "sha384", "sha512")]
    want_d.append("%08x" % zlib.adler32(data))
    check(f"digests {s[:20]!r}", got[3], want_d)
    check(f"percentEncoded {s[:20]!r}", got[4], urllib.parse.quote(data, safe=""))
    check(f"percentEncoded('/ ') {s[:20]!r}", got[5], urllib.parse.quote(data, safe="/ "))
    check(f"binary digest {s[:20]!r}", got[6], hashlib.sha256(data).hexdigest())
    if data:
        check(f"uncompress of Python's {s[:20]!r}", out[k], s)
        k += 1

# ---- hyperlinks: ours parse in Python, Python's parse in ours ----
other = os.path.join(SCRATCH, "other db.kvx")
rc, out = run_scripts(
    f"var x = new CDbItem(); x.open({js(db)}); var i = {js(D)} + 'item one/'; x.createFolder(i);"
    f"JSON.stringify([x.makeHyperlinkOfQsfEntry({js(db)}, i, 'file name&more.txt', '  Title   with\\n runs  ', false),"
    f" x.getItemIDByPath(i), x.makeHyperlinkOfQsfEntry({js(other)}, i, '', '', true),"
    f" x.makeHyperlinkOfLabelItem({js(db)}, 'Work/Two words', true)])",
)
check("hyperlinks: exit status", rc, 0)
link, item_id, link_other, link_label = json.loads(out[0])
u = urllib.parse.urlsplit(link)
q = urllib.parse.parse_qs(u.query, keep_blank_values=True)
check("link scheme and host", (u.scheme, u.netloc), ("kvx", "entry"))
check("link database", q.get("dbfile"), [db])
check("link item", q.get("itemid"), [str(item_id)])
check("link file", q.get("file"), ["file name&more.txt"])
check("link item text", q.get("itemtext"), ["Title with runs"])
u = urllib.parse.urlsplit(link_other)
q = urllib.parse.parse_qs(u.query, keep_blank_values=True)
check("link to another database", (q.get("dbfile") or q.get("dbid")) is not None, True)
if "dbfile" in q:
    check("link to another database: path", q["dbfile"], [other])
check("link to another database: item path", q.get("itempath", q.get("itemid")) is not None, True)
q = urllib.parse.parse_qs(urllib.parse.urlsplit(link_label).query)
check("label link", q.get("labelpath"), ["Work/Two words"])

built = [
    {"dbfile": "/some where/x.kvx", "itemid": "42", "file": "a b&c.txt", "itemtext": "T\u00e9xt"},
    {"dbid": "7", "qsfpath": D + "x y/", "bookmark": "300", "bmname": "Mark"},
    {"labelpath": "A/B c", "dbname": "x.kvx"},
]
codes = []
for b in built:
    uri = "kvx://entry?" + urllib.parse.urlencode(b, quote_via=urllib.parse.quote)
    codes.append(f"var x = new CDbItem(); x.open({js(db)}); JSON.stringify(x.parseKvxHyperlink({js(uri)}))")
rc, out = run_scripts(*codes)
check("parsing Python's links: exit status", rc, 0)
got = [json.loads(x) for x in out]
check("parsed 1", (got[0]["dbfile"], got[0]["dbpath"], got[0]["itemid"], got[0]["file"], got[0]["qsfname"],
                   got[0]["itemtext"], got[0]["bmid"]),
      ("/some where/x.kvx", "/some where/x.kvx", 42, "a b&c.txt", "a b&c.txt", "T\u00e9xt", -1))
check("parsed 2", (got[1]["dbid"], got[1]["qsfpath"], got[1]["itempath"], got[1]["folder"], got[1]["bkmkid"],
                   got[1]["bmname"]), (7, D + "x y/", D + "x y/", D + "x y/", 300, "Mark"))
check("parsed 3", (got[2]["labelpath"], got[2]["label"], got[2]["dbname"], got[2]["host"], got[2]["scheme"]),
      ("A/B c", "A/B c", "x.kvx", "entry", "kvx"))

# ---- XML: our output is well-formed for xmllint and reads back alike in xml.etree ----
DUMP = """
function dumpElm(e) {
  var o = {tag: e.getTagName(), attrs: {}, text: e.getText(), kids: []};
  for (var i = 0; i < e.getAttrCount(); ++i) o.attrs[e.getAttrName(i)] = e.getAttrValue(e.getAttrName(i));
  for (var j = 0; j < e.getElementCount(); ++j) {
    var c = e.getElementByIndex(j);
    if (c.getTagName().charAt(0) !== '!' && c.getTagName().charAt(0) !== '?') o.kids.push(dumpElm(c));
  }
  return o;
}
"""
inputs = [
    "<r a=\"1\" b='two &amp; &lt;3&gt;'><c>text &amp; more</c><d/><e x=\"&#x1F600;&#233;\">caf&#233;</e></r>",
    "<?xml version=\"1.0\"?><!-- lead --><r><a><b/>tail</a><q>'quoted' \"both\"</q></r>",
    "<r><deep><deeper><deepest>x</deepest></deeper></deep><empty></empty></r>",
]
codes = []
for s in inputs:
    codes.append(DUMP + f"var d = new CXmlDocument({js(s)});"
                 "var r = d.getElement('').getElementByTagName('r');"
                 "JSON.stringify({xml: d.serialize(), tree: dumpElm(r)})")
# A tree built by the script, with text that needs escaping (no control bytes).
codes.append(DUMP + "var d = new CXmlDocument(); var r = d.getElement('r', true);"
             "var a = r.createElement('a', '<&>\"\\''); a.addAttribute('k', 'v \"1\" & <2>');"
             "var b = r.createElement('b'); b.createElement('c', 'inner'); b.setText('after');"
             "r.createElement('u', 'caf\\u00e9 \\u2603');"
             "JSON.stringify({xml: d.serialize('', '\\r\\n', false), tree: dumpElm(r)})")
rc, out = run_scripts(*codes)
check("xml: exit status", rc, 0)


def et_tree(e):
    pieces = [e.text] + [c.tail for c in e]
    text = "".join(p for p in pieces if p and p.strip())
    return {"tag": e.tag, "attrs": dict(e.attrib), "text": text, "kids": [et_tree(c) for c in e]}


for n, line in enumerate(out):
    got = json.loads(line)
    path = os.path.join(SCRATCH, f"out{n}.xml")
    with open(path, "wb") as f:
        f.write(got["xml"].encode("utf-8"))
    lint = subprocess.run(["xmllint", "--noout", path], capture_output=True)
    check(f"xmllint of output {n}", (lint.returncode, lint.stderr.decode()), (0, ""))
    check(f"xml.etree reads output {n} alike", et_tree(ET.fromstring(got["xml"].encode("utf-8"))), got["tree"])

for f in failures:
    print(f)
print(f"{len(failures)} failure(s)")
sys.exit(min(len(failures), 100))
