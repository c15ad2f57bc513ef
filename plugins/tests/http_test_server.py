#!/usr/bin/env python3
"""A local HTTP(S) server for the plug-in tests: http_test_server.py LOG [CERT KEY]

Listens on 127.0.0.1 with a port the system picks, prints the port on one line, and serves
until its standard input closes. Each request is also appended as one JSON line to the file LOG
(method, path, headers, body as hex) before it is answered, so tests can see what arrived.
"""
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PNG = bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                    "0000000b49444154789c6360000200000500017a5eab3f0000000049454e44ae426082")


LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body=b""):
        with LOCK, open(sys.argv[1], "a", encoding="utf-8") as f:
            f.write(json.dumps({"method": self.command, "path": self.path,
                                "headers": dict(self.headers.items()), "body": body.hex()}) + "\n")

    def reply(self, code, body, ctype="text/plain", reason=None, extra=()):
        self.send_response(code, reason)
        if ctype:
            self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.record()
        p = self.path.split("?")[0]
        if p == "/text":
            self.reply(200, "h\u00e9llo".encode("utf-8"), "text/plain; charset=ISO-8859-1", extra=[("X-Test", "yes")])
        elif p == "/json":
            self.reply(200, b'{"a":1,"b":[1,2],"s":"x"}', "Application/JSON; charset=UTF-8")
        elif p == "/badjson":
            self.reply(200, b'{"a":', "application/json")
        elif p == "/png":
            self.reply(200, PNG, "image/png")
        elif p == "/empty":
            self.reply(200, b"", "text/plain")
        elif p == "/404":
            self.reply(404, b"missing", "text/plain", reason="Not Here")
        elif p == "/302":
            self.reply(302, b"", "text/plain", extra=[("Location", "/text")])
        elif p == "/headers":
            self.reply(200, json.dumps(dict(self.headers.items())).encode(), "application/json")
        elif p == "/big":
            n = int(self.path.split("n=")[1]) if "n=" in self.path else 1 << 20
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(n))
            self.end_headers()
            chunk = bytes(range(256)) * 4096
            while n > 0:
                self.wfile.write(chunk[:min(n, len(chunk))])
                n -= len(chunk)
        elif p == "/slow":
            time.sleep(30)
            self.reply(200, b"<html><body>slow</body></html>", "text/html")
        else:
            self.reply(400, b"?", "text/plain")

    def do_POST(self):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n)
        self.record(body)
        self.reply(200, json.dumps({"body": body.hex(), "ctype": self.headers.get("Content-Type", "")}).encode(),
                   "application/json")

    def do_PUT(self):
        self.record()
        self.reply(200, b"put", "text/plain")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 3:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
