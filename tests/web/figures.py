#!/usr/bin/python3
"""Measures the browser build beside the Linux windowed program, for the
README's figures; asserts nothing.

    python3 tests/web/figures.py --web build-web --build build [--screenshot docs/web/page.png]
    python3 tests/web/figures.py --web build-web --sizes    # the sizes alone, at once

- sizes of the page's files, as served and gzipped;
- start to first picture: in the page, from the navigation's start to the
  first putImageData (the attract screen's opening picture); on Linux, from
  starting the program to the first capture of its window that shows it;
- level-1 time per frame on tests/maps/still.txt: in the page, the mean
  gap between pushes of the canvas (the ghosts move every frame, so every
  frame pushes); on Linux, wall time over the 35 ms sleeps counted by
  tests/e2e/sleep_count.cpp;
- key to changed picture: F6 pressed in play, until a capture shows one more
  life icon, by the same polling on both (so both include one capture's cost).

--screenshot also saves the page, as a player sees it in play, with the
headless browser.
"""

import argparse
import base64
import gzip
import mmap
import os
import statistics
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import attract_rig  # noqa: E402
import rig  # noqa: E402
import test_web  # noqa: E402
import web_rig  # noqa: E402

# Records when the page pushes pixels to a canvas, before the page's own scripts run.
PUSH_CLOCK = """
window.dotwickPushes = [];
const realPut = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function () {
  window.dotwickPushes.push(performance.now());
  return realPut.apply(this, arguments);
};
"""

RUNS = 5
PRESSES = 10  # a held F6 adds a life a frame: ten presses stay within the row


def still_maps():
    return test_web.same_maps("still.txt")


def file_sizes(web):
    rows = []
    for name in web_rig.SITE_FILES + web_rig.PAGE_FILES:
        with open(os.path.join(web, name), "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


def size_line(name, size, packed):
    return "%-20s %8d bytes, %7d gzipped" % (name, size, packed)


def summary(values, unit="ms"):
    values = sorted(values)
    return "median %.1f %s (%.1f to %.1f, %d runs)" % (statistics.median(values), unit,
                                                        values[0], values[-1], len(values))


def f6_latency(press, release, capture, lives_of):
    """Times from pressing F6 to a capture with one more life icon."""
    times = []
    for _ in range(PRESSES):
        before = lives_of(capture())
        began = time.monotonic()
        press()
        rig.wait_for(lambda: lives_of(capture()) > before, 10, step=0, what="one more life")
        times.append((time.monotonic() - began) * 1000)
        release()
        time.sleep(0.1)  # between presses only; no figure depends on it
    return times


# ---------------------------------------------------------------- the page

class WebFigures(web_rig.WebCase):
    """The page's figures, run as a case so that it gets its own server and browser."""

    results = {}
    screenshot = None
    window = (760, 900)  # a page no wider than it needs

    def runTest(self):
        self.page.call("Page.enable")
        self.page.call("Page.addScriptToEvaluateOnNewDocument", source=PUSH_CLOCK)
        firsts = []
        opening = attract_rig.opening()
        for _ in range(RUNS):
            self.open()
            self.page.wait_picture(lambda s: attract_rig.mono_of(s) == opening, "the opening")
            firsts.append(self.page.evaluate("window.dotwickPushes[0]"))
        self.results["first"] = firsts

        page = self.start(still_maps())
        start = self.level_start()
        page.wait_picture(test_web.in_play(start), "play")
        page.evaluate("window.dotwickPushes = []")
        time.sleep(5)
        pushes = page.evaluate("window.dotwickPushes")
        gaps = [b - a for a, b in zip(pushes, pushes[1:])]
        self.results["frame"] = (statistics.mean(gaps), statistics.median(gaps), len(gaps))
        began = time.monotonic()
        for _ in range(20):
            page.capture()
        self.results["capture"] = (time.monotonic() - began) * 50
        self.results["key"] = f6_latency(lambda: page.key_down("F6"), lambda: page.key_up("F6"),
                                         page.capture, test_web.life_icons)
        if self.screenshot:
            self.take_screenshot()

    def take_screenshot(self):
        """The page as a player meets it, a moment into the first level of
        the bundled maps."""
        page = self.start()
        start = self.level_start()
        test_web.count_pictures(page, 40, test_web.in_play(start), "40 frames of play")
        height = page.evaluate("document.documentElement.scrollHeight")
        width = page.evaluate("document.documentElement.clientWidth")
        data = page.call("Page.captureScreenshot", format="png",
                         captureBeyondViewport=True,
                         clip={"x": 0, "y": 0, "width": width, "height": height, "scale": 1})
        with open(self.screenshot, "wb") as f:
            f.write(base64.b64decode(data["data"]))


# ---------------------------------------------------------------- Linux

def counts_of(counts_map):
    return struct.unpack("=2049Q", counts_map[:8 * 2049])


def linux_figures(build):
    x = rig.start_x(640, 480)
    results = {}
    try:
        firsts = []
        opening = attract_rig.opening()
        for _ in range(RUNS):
            began = time.monotonic()
            prog = rig.launch(os.path.join(build, "dotwick"), x, maps=still_maps())
            window = rig.find_window(x, 600, 400, timeout=20)
            rig.wait_for(lambda: attract_rig.mono_of(rig.capture(x, window)) == opening, 20,
                         step=0, what="the opening")
            firsts.append((time.monotonic() - began) * 1000)
            prog.cleanup()
        results["first"] = firsts

        counts_path = tempfile.mktemp(prefix="dotwick-counts-")
        env = {"LD_PRELOAD": os.path.join(build, "tests", "e2e", "libsleep_count.so"),
               "DOTWICK_SLEEP_COUNTS": counts_path}
        prog = rig.launch(os.path.join(build, "dotwick"), x, maps=still_maps(), env=env)
        try:
            window = rig.find_window(x, 600, 400, timeout=20)
            rig.pointer_over(x, window)
            rig.hold_until(x, window, "Left", rig.shows_maze)
            start = rig.wait_stable(x, window, rig.shows_maze)
            rig.wait_for(lambda: rig.capture(x, window) != start, 10, what="play")
            with open(counts_path, "r+b") as f:
                counts = mmap.mmap(f.fileno(), 8 * 2049)
            c0, t0 = counts_of(counts)[35], time.monotonic()
            time.sleep(5)
            c1, t1 = counts_of(counts)[35], time.monotonic()
            results["frame"] = ((t1 - t0) * 1000 / (c1 - c0), c1 - c0)
            began = time.monotonic()
            for _ in range(20):
                rig.capture(x, window)
            results["capture"] = (time.monotonic() - began) * 50
            results["key"] = f6_latency(lambda: rig.key_down(x, "F6"), lambda: rig.key_up(x, "F6"),
                                        lambda: rig.capture(x, window), test_web.life_icons)
        finally:
            prog.cleanup()
            os.remove(counts_path)
    finally:
        x.stop()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--web", required=True)
    parser.add_argument("--build", help="the Linux build (dotwick, image_dump)")
    parser.add_argument("--sizes", action="store_true",
                        help="print the sizes of the page's files alone, with no browser")
    parser.add_argument("--screenshot", help="where to save a picture of the page in play")
    args = parser.parse_args()
    if args.sizes:
        for name, size, packed in file_sizes(args.web):
            print(size_line(name, size, packed))
        return 0
    if not args.build:
        parser.error("--build names the Linux build")
    web_rig.config["web"] = os.path.abspath(args.web)
    rig.config["source"] = SOURCE
    rig.config["image_dump"] = os.path.join(os.path.abspath(args.build), "tests", "e2e", "image_dump")
    rig.config["out"] = os.path.join(os.path.abspath(args.web), "web-out")
    WebFigures.screenshot = args.screenshot and os.path.abspath(args.screenshot)

    for name, size, packed in file_sizes(args.web):
        print(size_line(name, size, packed))
    case = WebFigures()
    result = case.run()
    if result and (result.errors or result.failures):
        print((result.errors + result.failures)[0][1])
        return 1
    web = WebFigures.results
    linux = linux_figures(os.path.abspath(args.build))
    print("start to first picture: web %s; Linux %s" % (summary(web["first"]),
                                                        summary(linux["first"])))
    print("level-1 time per frame: web %.2f ms mean, %.2f median over %d frames; "
          "Linux %.2f ms over %d frames" % (web["frame"] + linux["frame"]))
    print("one capture: web %.1f ms, Linux %.1f ms" % (web["capture"], linux["capture"]))
    print("F6 to changed picture: web %s; Linux %s" % (summary(web["key"]), summary(linux["key"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
