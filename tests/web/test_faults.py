"""Faults that measurements of the page found, each shown by a small case:
the page's own lines about maps wiped when the game starts; a change of
the device-pixel ratio alone leaving the canvas at a zoom that is not whole
in device pixels; ?maps= taking maps from any address; a picked file read
whole; the docs' figures made by hand.
"""

import os
import re
import subprocess
import sys

import rig
import test_play
import web_rig
from phone_rig import box
from test_web import same_maps
from web_rig import WebCase

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


class _OpenHandler(web_rig._QuietHandler):
    """A site that lets any other read it (Access-Control-Allow-Origin: *)."""

    def end_headers(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()


class PageLines(WebCase):
    def test_lines_about_maps_that_failed_to_load_stay_when_the_game_starts(self):
        self.site.write("some-maps/map00.txt", rig.fixture("level.txt"))
        self.site.write("some-maps/map02.txt", rig.fixture("level.txt"))
        self.open("?maps=some-maps")
        # the game's own first lines have come: it has started
        self.page.wait_line("Multi-Platform GFX Header")
        self.assertIn("page: some-maps/map01.txt: HTTP 404", self.page.error_lines())


class RatioChange(WebCase):
    def test_a_change_of_the_device_pixel_ratio_alone_refits_the_canvas(self):
        self.page.call("Emulation.setDeviceMetricsOverride", width=1000, height=900,
                       deviceScaleFactor=1, mobile=False)
        self.open()
        for ratio in (1.25, 1.5, 2, 1):
            with self.subTest(ratio=ratio):
                self.page.call("Emulation.setDeviceMetricsOverride", width=1000, height=900,
                               deviceScaleFactor=ratio, mobile=False)

                def whole():
                    width = box(self.page, "#screen")[2] * ratio
                    zoom = round(width / 600)
                    return zoom >= 1 and abs(width - 600 * zoom) < 0.05 and width
                self.page.wait(whole, "the canvas a whole number of device pixels wide at ratio %g"
                               % ratio, timeout=10)


class MapsAddress(WebCase):
    def test_maps_from_another_address_are_refused_and_named_on_the_page(self):
        other = web_rig.Site()
        self.addCleanup(other.cleanup)
        for name in web_rig.map_files():
            other.write("some-maps/" + name, rig.fixture("level.txt"))
        server = web_rig.Server(other.root, _OpenHandler)
        self.addCleanup(server.stop)
        level = rig.fixture("level.txt")
        # addresses that are no folder of the page's own site
        cases = ["data:text/plain," + level.replace("\n", "%0A") + "%23",
                 server.url("some-maps"), "//127.0.0.1:%d/some-maps" % server.port,
                 "/some-maps"]
        for address in cases:
            with self.subTest(address=address[:40]):
                self.site.write("some-maps/map00.txt", level)  # so that /some-maps has them too
                self.open("?maps=" + address.replace("%", "%25").replace("#", "%23")
                          .replace("&", "%26").replace("+", "%2B"))
                line = "page: ?maps=%s is not a folder of this site; playing the bundled maps" % address
                self.assertIn(line, self.page.error_lines())
                self.page.click_canvas()
                with self.page.held("Left"):
                    shot = self.page.wait_picture(rig.shows_maze, "a level start")
                self.assertNotEqual(shot.crop(*test_play.LEVEL_AREA),
                                    rig.golden("level_start").crop(*test_play.LEVEL_AREA),
                                    "the other site's maps were played")


class PickedFileSize(WebCase):
    def test_a_huge_picked_file_is_read_only_as_far_as_the_game_reads(self):
        level = rig.fixture("level.txt")
        path = os.path.join(self.scratch, "map00.txt")
        with open(path, "w") as f:
            f.write(level)
        os.truncate(path, 1 << 30)  # a sparse gibibyte after the map
        paths = [path]
        for name in ("map01.txt", "map02.txt"):
            paths.append(os.path.join(self.scratch, name))
            with open(paths[-1], "w") as f:
                f.write(level)
        self.open()
        self.page.set_files("#maps", paths)
        self.page.wait(lambda: "Playing your maps" in self.page.evaluate(
            "document.getElementById('maps-used').textContent"), "the page to take the maps")
        lines = [l for l in self.page.console_lines() if l.startswith("page: map00.txt: read ")]
        self.assertEqual(len(lines), 1, self.page.console_lines())
        read = int(re.match(r"page: map00.txt: read (\d+) of its 1073741824 bytes, which hold "
                            r"every cell the game reads$", lines[0]).group(1))
        self.assertLessEqual(read, 1 << 16)
        self.assertGreaterEqual(read, len(level.rstrip("\n")))
        self.page.click_canvas()
        rig.check_golden(self, self.level_start(), "level_start")

    def test_a_file_no_longer_than_its_cells_is_taken_without_a_line(self):
        self.start(same_maps("level.txt"))
        self.assertFalse([l for l in self.page.console_lines() if " read " in l])


class Figures(WebCase):
    def test_the_guides_figures_are_the_measuring_scripts_for_this_build(self):
        sizes = subprocess.run([sys.executable, "-B", os.path.join(HERE, "figures.py"), "--sizes",
                                "--web", web_rig.config["web"]], capture_output=True, text=True,
                               check=True).stdout.splitlines()
        self.assertTrue(sizes and all(line.startswith(name) for line, name in
                                      zip(sizes, web_rig.SITE_FILES + web_rig.PAGE_FILES)), sizes)
        with open(os.path.join(SOURCE, "docs", "MEASUREMENTS.md")) as f:
            page = f.read().splitlines()
        for line in sizes:
            self.assertTrue("    " + line in page, "docs/MEASUREMENTS.md does not quote %r: run "
                            "tests/web/figures.py --web build-web --sizes and put its lines there" % line)
