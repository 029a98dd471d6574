#!/usr/bin/python3
"""Serves the built page on 127.0.0.1 as a web host would: every answer
says Cache-Control: no-cache (a browser asks again before it uses a copy,
so a rebuilt page is never mixed with the old one), text and the module go
gzipped to a browser that takes it, and a file not changed since the copy
the browser names is answered 304 with no body. tools/web.sh serve runs it;
the page cases serve with Handler too, and count what it sends.

    python3 tools/web_serve.py PORT FOLDER
"""

import email.utils
import gzip
import http.server
import io
import os
import sys
import threading

# The types sent gzipped: text, the manifest and the module (PNGs are deflated already).
COMPRESSED = ("text/", "application/javascript", "application/json", "application/wasm",
              "application/manifest+json")


def count_bytes(server):
    """Makes server count every byte its handlers send, headers too: their
    sum in server.bytes_sent, and (path, bytes) for each request in
    server.requests."""
    server.count_lock = threading.Lock()
    server.bytes_sent = 0
    server.requests = []


class _CountingWriter:
    """The socket's writer, counting what is written through it."""

    def __init__(self, writer):
        self.writer = writer
        self.count = 0

    def write(self, data):
        self.count += len(data)
        return self.writer.write(data)

    def __getattr__(self, name):
        return getattr(self.writer, name)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".webmanifest": "application/manifest+json"})

    cache_control = "no-cache"  # what every answer says of copies

    def setup(self):
        super().setup()
        self.wfile = _CountingWriter(self.wfile)

    def finish(self):
        super().finish()
        server = self.server
        if hasattr(server, "count_lock") and self.wfile.count:
            with server.count_lock:
                server.bytes_sent += self.wfile.count
                server.requests.append((getattr(self, "path", ""), self.wfile.count))

    def end_headers(self):
        if self.cache_control:
            self.send_header("Cache-Control", self.cache_control)
        super().end_headers()

    def file_of(self):
        """The file the request names (a folder's index.html), or None."""
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        return path if os.path.isfile(path) else None

    def unchanged_since_asked(self, mtime):
        asked = self.headers.get("If-Modified-Since")
        if not asked or self.headers.get("If-None-Match"):
            return False
        try:
            since = email.utils.parsedate_to_datetime(asked)
        except (TypeError, ValueError, IndexError):
            return False
        return since is not None and int(mtime) <= since.timestamp()

    def send_head(self):
        path = self.file_of()
        if path is None or (os.path.isdir(self.translate_path(self.path)) and
                            not self.path.split("?", 1)[0].endswith("/")):
            return super().send_head()  # a folder's redirect, or the 404
        mtime = os.stat(path).st_mtime
        modified = email.utils.formatdate(int(mtime), usegmt=True)
        if self.unchanged_since_asked(mtime):
            self.send_response(304)
            self.send_header("Last-Modified", modified)
            self.end_headers()
            return None
        with open(path, "rb") as f:
            data = f.read()
        kind = self.guess_type(path)
        self.send_response(200)
        self.send_header("Content-Type", kind)
        if kind.startswith(COMPRESSED) and "gzip" in self.headers.get("Accept-Encoding", ""):
            data = gzip.compress(data, 9, mtime=0)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Last-Modified", modified)
        self.end_headers()
        return io.BytesIO(data)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: web_serve.py PORT FOLDER")
    port, folder = int(sys.argv[1]), sys.argv[2]
    handler = lambda *args: Handler(*args, directory=folder)  # noqa: E731
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as httpd:
        count_bytes(httpd)
        print("Serving %s at http://127.0.0.1:%d/ (Ctrl-C stops)" % (folder, port), flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
