"""The page installed and offline: its manifest read with no
installability errors and icons of the sizes it names (a maskable one
too); after one visit the game starts with the network off and the server
gone; a rebuilt page replaces the cached one on the next visit with the
network back, and that one visit gets every file of the new build, even
from a server that says nothing of caching; the page's own server says
no-cache, answers "not modified" and sends text gzipped.
"""

import base64
import gzip
import hashlib
import json
import os
import re
import struct
import time
import urllib.request

import rig
import web_rig
from web_rig import WebCase

# Waits for the service worker to control the page and returns the names
# of the caches then held.
_WORKER_READY = """(async () => {
  const registration = await navigator.serviceWorker.ready;
  if (!navigator.serviceWorker.controller)
    await new Promise(done => navigator.serviceWorker.addEventListener("controllerchange", done,
                                                                       {once: true}));
  return [registration.active.state, await caches.keys()];
})()"""


def cache_name_of(worker):
    return re.search(r'const CACHE_NAME = "([^"]+)";', worker).group(1)


class Installed(WebCase):
    def read_site(self, relative):
        with open("%s/%s" % (self.site.root, relative), "rb") as f:
            return f.read()

    def test_manifest_is_read_with_no_installability_errors(self):
        self.open()
        self.page.evaluate(_WORKER_READY)
        manifest = self.page.call("Page.getAppManifest")
        self.assertEqual(manifest["errors"], [])
        self.assertTrue(manifest["url"].endswith("/manifest.webmanifest"), manifest["url"])
        self.assertEqual(self.page.call("Page.getInstallabilityErrors")["installabilityErrors"], [])
        data = self.page.evaluate("fetch('manifest.webmanifest').then(r => r.json())")
        self.assertEqual((data["name"], data["short_name"]), ("Dotwick", "Dotwick"))
        self.assertIn(data["display"], ("standalone", "fullscreen"))
        self.assertEqual(data["orientation"], "landscape")
        sizes = set()
        for icon in data["icons"]:
            png = self.read_site(icon["src"])
            self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n", icon["src"])
            width, height = struct.unpack(">II", png[16:24])
            self.assertEqual("%dx%d" % (width, height), icon["sizes"])
            sizes.add(width)
        self.assertLessEqual({192, 512}, sizes)
        self.assertTrue([icon for icon in data["icons"] if icon.get("purpose") == "maskable"],
                        "no maskable icon")

    def go_offline(self):
        """Takes the network away: the server stops and the tab is offline."""
        self.server.stop()
        self.page.call("Network.enable")
        self.page.call("Network.emulateNetworkConditions", offline=True, latency=0,
                       downloadThroughput=-1, uploadThroughput=-1)

    def play_level_start(self):
        self.page.click_canvas()
        return self.level_start()

    def test_after_one_visit_the_game_plays_with_no_network(self):
        url = self.server.url("index.html")
        self.open()
        _, caches = self.page.evaluate(_WORKER_READY)
        self.assertEqual(caches, [cache_name_of(self.read_site("sw.js").decode())])
        online = self.play_level_start()
        self.go_offline()
        self.page.open(url)
        self.page.check_alive()
        self.assertEqual(self.page.error_lines(), [])
        start = self.play_level_start()
        self.assertEqual(start, online, "not the bundled maps' level start")
        self.page.wait_picture(lambda shot: rig.shows_maze(shot) and shot != start,
                               "play to go on offline")

    def test_a_rebuilt_page_replaces_the_cached_one_on_the_next_visit(self):
        url = self.server.url("index.html")
        self.open()
        _, caches = self.page.evaluate(_WORKER_READY)
        worker = self.read_site("sw.js").decode()
        old = cache_name_of(worker)
        self.assertEqual(caches, [old])
        # the next build: another page and so another cache name
        page = self.read_site("index.html").decode()
        self.site.write("index.html", page.replace("<title>", '<meta name="build" content="next">'
                                                             "\n<title>", 1))
        new = old + "-next"
        self.site.write("sw.js", worker.replace(old, new))
        # as a build made later: the server compares times to the second
        # when the browser asks whether the worker changed
        later = time.time() + 60
        for name in ("index.html", "sw.js"):
            os.utime(os.path.join(self.site.root, name), (later, later))
        self.page.open(url)
        self.page.wait(lambda: self.page.evaluate("caches.keys()") == [new],
                       "the new build's cache alone", timeout=30)
        self.go_offline()
        self.page.open(url)
        self.page.check_alive()
        self.assertEqual(self.page.evaluate(
            "(document.querySelector('meta[name=build]') || {}).content"), "next")


class _Silent(web_rig._QuietHandler):
    """A server that says nothing of caching: a browser then judges for
    itself how long a copy stays fresh."""

    cache_control = None


# How each kind of file of the page is changed by a rebuild that keeps it
# working: a comment, a custom section after the module's last, bytes after
# a PNG's end, a line after a map's last cell.
def rebuilt(name, data):
    if name.endswith(".js"):
        return data + b"\n// the next build\n"
    if name.endswith(".html"):
        return data.replace(b"<title>", b'<meta name="build" content="next">\n<title>', 1)
    if name.endswith(".wasm"):
        return data + b"\x00\x05\x04next"
    if name.endswith(".png"):
        return data + b"next"
    return data + b"\n"


# The SHA-256 of each file in the named cache, by its path.
_CACHED_HASHES = """(async name => {
  const cache = await caches.open(name);
  const out = {};
  for (const request of await cache.keys()) {
    const bytes = await (await cache.match(request)).arrayBuffer();
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    out[new URL(request.url).pathname] = Array.from(digest, b => b.toString(16).padStart(2, "0")).join("");
  }
  return out;
})"""


class Rebuilt(WebCase):
    def setUp(self):
        super().setUp()
        self.server.stop()
        self.server = web_rig.Server(self.site.root, _Silent)

    def files(self):
        worker = open(os.path.join(self.site.root, "sw.js")).read()
        listed = re.search(r"const CACHED_FILES = \[(.*?)\];", worker, re.S).group(1)
        return [name for name in re.findall(r'"([^"]+)"', listed) if name != "./"]

    def test_one_online_visit_after_a_rebuild_gets_every_new_file(self):
        url = self.server.url("index.html")
        # the first build, made a year ago: a browser judges such files fresh for weeks
        old = time.time() - 365 * 86400
        for name in self.files() + ["sw.js"]:
            os.utime(os.path.join(self.site.root, name), (old, old))
        self.open()
        _, caches = self.page.evaluate(_WORKER_READY)
        old_cache = caches[0]
        self.page.evaluate("fetch('icons/icon-512.png'), fetch('manifest.webmanifest')")
        # the next build, now
        new = {}
        for name in self.files():
            path = os.path.join(self.site.root, name)
            with open(path, "rb") as f:
                new[name] = rebuilt(name, f.read())
            self.site.write(name, new[name])
        worker = open(os.path.join(self.site.root, "sw.js")).read()
        self.site.write("sw.js", worker.replace(old_cache, old_cache + "-next"))
        # one visit online: every response the page gets is of the new build
        self.page.events = []
        self.page.call("Network.enable")
        self.page.open(url)
        self.page.wait(lambda: self.page.evaluate("caches.keys()") == [old_cache + "-next"],
                       "the new build's cache alone", timeout=30)
        got = {}
        for event in self.page.events:
            if event.get("method") != "Network.responseReceived":
                continue
            path = event["params"]["response"]["url"].split("127.0.0.1:%d/" % self.server.port)[-1]
            if path in new:
                body = self.page.call("Network.getResponseBody",
                                      requestId=event["params"]["requestId"])
                got[path] = (base64.b64decode(body["body"]) if body["base64Encoded"]
                             else body["body"].encode())
        self.page.events = None
        for name in ("index.html", "page.js", "touch.js", "keep.js", "demo.js", "dotwick.js",
                     "dotwick.wasm"):
            self.assertIn(name, got, "the page did not load " + name)
        for name, body in got.items():
            self.assertTrue(body == new[name], "the page got the old " + name)
        # and the new cache holds the new build, every file of it
        cached = self.page.evaluate(_CACHED_HASHES + "(%s)" % json.dumps(old_cache + "-next"))
        for name, data in new.items():
            self.assertEqual(cached.get("/" + name), hashlib.sha256(data).hexdigest(),
                             "the cache holds the old " + name)


class Serving(WebCase):
    def get(self, path, **headers):
        request = urllib.request.Request(self.server.url(path), headers=headers)
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                return reply.status, reply.headers, reply.read()
        except urllib.error.HTTPError as reply:
            return reply.code, reply.headers, b""

    def test_the_server_says_no_cache_answers_not_modified_and_gzips_text(self):
        for name in ("index.html", "dotwick.js", "dotwick.wasm", "icons/icon-192.png"):
            with self.subTest(name=name):
                with open(os.path.join(self.site.root, name), "rb") as f:
                    data = f.read()
                status, headers, body = self.get(name, **{"Accept-Encoding": "gzip"})
                self.assertEqual((status, headers["Cache-Control"]), (200, "no-cache"))
                packed = headers.get("Content-Encoding") == "gzip"
                self.assertEqual(packed, not name.endswith(".png"))
                self.assertEqual(gzip.decompress(body) if packed else body, data)
                status, headers, body = self.get(name, **{
                    "If-Modified-Since": headers["Last-Modified"]})
                self.assertEqual((status, body, headers["Cache-Control"]), (304, b"", "no-cache"))
                status, _, body = self.get(name)
                self.assertEqual((status, body), (200, data))
