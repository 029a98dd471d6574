"""The page installed and offline: its manifest read with no
installability errors and icons of the sizes it names; after one visit the
game starts with the network off and the server gone; a rebuilt page
replaces the cached one on the next visit with the network back.
"""

import os
import re
import struct
import time

import rig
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
