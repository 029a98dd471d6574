"""The display options on the real programs: --zoom N draws every pixel of
the program's display as an N x N block, --zoom auto takes the largest zoom
that fits the desktop, and --fullscreen fills the desktop with the display
centred on black at the largest zoom that fits. A zoomed picture reduced by
its zoom is the zoom-1 picture, pixel for pixel."""

import os
import shutil
import signal
import tempfile
import unittest

import rig
from test_soak import SleepCounts

BLACK = (0, 0, 0)
TEAL = (0, 128, 128)
LOOK_MS = 20  # the pause's sleep between looks at the keys


def level_maps():
    text = rig.fixture("level.txt")
    return {name: text for name in rig.map_names()}


def reduce(shot, n):
    """The picture with every n x n block as one pixel, or None when a block
    holds more than one colour (a capture taken while a frame was sent)."""
    stride = shot.width * 3
    step = 3 * n
    small_width = shot.width // n
    out = bytearray(small_width * 3 * (shot.height // n))
    at = 0
    for top in range(0, shot.height, n):
        row = shot.rgb[top * stride:(top + 1) * stride]
        if any(shot.rgb[(top + k) * stride:(top + k + 1) * stride] != row for k in range(1, n)):
            return None
        for channel in range(3):
            first = row[channel::step]
            if any(row[3 * k + channel::step] != first for k in range(1, n)):
                return None
            out[at + channel:at + small_width * 3:3] = first
        at += small_width * 3
    return rig.Picture(small_width, shot.height // n, out)


def capture_large(x, window, band_pixels=2000000):
    """rig.capture of a large area, taken in bands: where a capture goes
    over the connection (no shared memory), one reply of many megabytes
    takes the X library seconds to read, the same pixels in a few smaller
    replies a fraction of that."""
    rows = max(1, band_pixels // window.width)
    bands = [rig.capture(x, rig.Window(None, window.x, top, window.width,
                                       min(rows, window.y + window.height - top), ""))
             for top in range(window.y, window.y + window.height, rows)]
    return rig.Picture(window.width, window.height, b"".join(band.rgb for band in bands))


class ZoomCase(rig.XCase):
    def launch_with(self, which, args, maps=None, env=None):
        return self.launch(self.program(which), level_maps() if maps is None else maps, args=args,
                           env=env)

    def reduced_level_start(self, area, n, timeout=30, prog=None):
        """Holds Left until the area of the screen, reduced by n, shows a
        maze, then waits for the reduced picture whose game window is the
        golden level start, and returns it. With prog, the program is held
        stopped while each capture is taken: a large capture on a loaded
        machine can take longer than the level start's pause, which the
        program only sleeps through while it runs. A wait that times out
        saves the last capture and says how its game window differed."""
        golden = rig.read_png(os.path.join(rig.GOLDEN_DIR, "level_start.png"))
        window = rig.Window(None, *area, "")
        rig.pointer_over(self.x, window)
        last = {"capture": None, "small": None}

        def reduced():
            if prog:
                os.kill(prog.pid, signal.SIGSTOP)
            try:
                last["capture"] = capture_large(self.x, window)
            finally:
                if prog:
                    os.kill(prog.pid, signal.SIGCONT)
            last["small"] = reduce(last["capture"], n)
            return last["small"]

        def maze():
            small = reduced()
            return small is not None and rig.shows_maze(self.game_part(small))

        def level_start():
            small = reduced()
            return small if small is not None and self.game_part(small) == golden else None
        try:
            with rig.held(self.x, "Left"):
                rig.wait_for(maze, timeout, what="a maze in the picture zoomed %d times" % n)
            return rig.wait_for(level_start, timeout,
                                what="the level start in the picture zoomed %d times" % n)
        except TimeoutError as error:
            saved = rig.save_failure("zoom%d_%s_last" % (n, self.which), last["capture"])
            how = ("not made of %d x %d blocks" % (n, n) if last["small"] is None else
                   rig.mismatch(self.game_part(last["small"]), golden))
            raise AssertionError("%s; the last capture (%s) is %s" % (error, saved, how)) from None

    def game_part(self, display):
        """The game window's part of a reduced display picture."""
        ox, oy = rig.GAME_ORIGIN[self.which]
        return display.crop(ox, oy, *rig.GAME_SIZE)


class Zoom(ZoomCase):
    # Room for the console program's display at zoom 3 (1920 x 1440).
    screen = (1920, 1440)

    def test_zoom_3_reduced_is_the_zoom_1_picture(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                self.which = which
                width, height = rig.DISPLAY_SIZE[which]
                prog = self.launch_with(which, ["--zoom", "3"])
                display = rig.find_window(self.x, 3 * width, 3 * height)
                shot = self.reduced_level_start((display.x, display.y, 3 * width, 3 * height), 3,
                                                prog=prog)
                prog.end()
                if which == "dotwick_con":
                    # The whole display, teal, frame, title and workspace line,
                    # equals the zoom-1 program's.
                    plain = self.launch_with(which, ["--zoom=1"])
                    one = rig.find_window(self.x, width, height)
                    expected = self.reduced_level_start((one.x, one.y, width, height), 1,
                                                        prog=plain)
                    self.assertEqual(expected.pixel(0, 0), TEAL)
                    problem = rig.mismatch(shot, expected)
                    if problem:
                        rig.save_failure("zoom3_console_display", shot, expected)
                        self.fail("the reduced console display differs: " + problem)
                    plain.end()


    def test_pause_sign_comes_and_goes_on_the_zoomed_screen(self):
        self.which = "dotwick"
        sign = rig.read_png(os.path.join(rig.GOLDEN_DIR, "paused_sign.png"))
        area = (260, 188, 80, 24)  # the sign, in the game window
        # The program's sleeps are counted (sleep_count.cpp): the pause looks
        # at the keys between sleeps of LOOK_MS.
        scratch = tempfile.mkdtemp(prefix="dotwick-zoom-")
        self.addCleanup(shutil.rmtree, scratch, True)
        sleeps = SleepCounts(os.path.join(scratch, "sleeps"))
        self.addCleanup(sleeps.close)
        env = {"LD_PRELOAD": rig.build_tool("sleep_count", "libsleep_count.so"),
               "DOTWICK_SLEEP_COUNTS": sleeps.path}
        if rig.config["sanitized"]:
            env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        prog = self.launch_with("dotwick", ["--zoom", "3"], env=env)
        display = rig.find_window(self.x, 1800, 1200)
        start = self.reduced_level_start((display.x, display.y, 1800, 1200), 3, prog=prog)

        def playing():
            small = reduce(capture_large(self.x, display), 3)
            return small is not None and small != start
        rig.wait_for(playing, what="play to begin on the screen zoomed 3 times")

        def sign_shown(shown):
            def look():
                small = reduce(capture_large(self.x, display), 3)
                return small is not None and (small.crop(*area) == sign) == shown
            return look
        # P is held until its effect shows, so a loaded machine cannot let a
        # short press fall between two looks at the keys. A press counts once
        # P was seen up at two looks in a row: before the second press, the
        # pause has looked at the keys in a few more of its sleeps.
        with rig.held(self.x, "p"):
            rig.wait_for(sign_shown(True), what="the pause sign on the screen zoomed 3 times")
        looks = sleeps.counts()[LOOK_MS]
        rig.wait_for(lambda: sleeps.counts()[LOOK_MS] >= looks + 3,
                     what="the pause to look at the keys with P up")
        with rig.held(self.x, "p"):
            rig.wait_for(sign_shown(False), what="the pause sign gone from the screen zoomed 3 times")
        prog.end()


class Zoom8(ZoomCase):
    screen = (4800, 3200)

    def test_zoom_8_reduced_is_the_zoom_1_picture(self):
        self.which = "dotwick"
        prog = self.launch_with("dotwick", ["--zoom=8"])
        display = rig.find_window(self.x, 4800, 3200)
        # Fails unless the reduced picture becomes the golden level start.
        self.reduced_level_start((display.x, display.y, 4800, 3200), 8, timeout=60, prog=prog)


class AutoZoom(unittest.TestCase):
    # Screen, work area set by a window manager (x, y, width, height; None:
    # none), program, window. A work area is taken only where it lies on the
    # screen.
    CASES = (
        ((1920, 1080), None, "dotwick", (1200, 800)),
        ((3840, 2160), None, "dotwick", (3000, 2000)),
        ((2560, 1440), None, "dotwick", (1800, 1200)),
        ((2560, 1440), (0, 0, 2560, 1100), "dotwick", (1200, 800)),
        ((1920, 1080), (0, 0, 4800, 3200), "dotwick", (1200, 800)),
        ((2560, 1440), (0, 400, 2560, 1440), "dotwick", (1200, 800)),
        ((1920, 1080), None, "dotwick_con", (1280, 960)),
    )

    def test_auto_takes_the_largest_zoom_that_fits(self):
        for screen, work_area, which, size in self.CASES:
            with self.subTest(screen=screen, work_area=work_area, which=which):
                x = rig.start_x(*screen)
                self.addCleanup(x.stop)
                if work_area:
                    x.run("xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                          "%d, %d, %d, %d" % work_area)
                prog = rig.launch(rig.config[which], x, level_maps(), args=["--zoom", "auto"])
                self.addCleanup(prog.cleanup)
                found = rig.find_window(x, *size, timeout=20)
                self.assertEqual((found.width, found.height), size)
                prog.end()
                report = rig.sanitizer_report(prog.stderr()) if rig.config["sanitized"] else None
                self.assertIsNone(report)
                x.stop()


class FullScreen(ZoomCase):
    screen = (1920, 1080)

    def test_full_screen_fills_the_desktop_with_the_display_centred_at_zoom_2_and_quits(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                self.which = which
                width, height = rig.DISPLAY_SIZE[which]
                left, top = (1920 - 2 * width) // 2, (1080 - 2 * height) // 2
                prog = self.launch_with(which, ["--fullscreen"])
                outer = rig.find_window(self.x, 1920, 1080)
                self.assertEqual((outer.x, outer.y), (0, 0))
                shot = self.reduced_level_start((left, top, 2 * width, 2 * height), 2, prog=prog)
                if which == "dotwick_con":
                    self.assertEqual(shot.pixel(0, 0), TEAL)
                whole = rig.capture(self.x)
                around = [(0, 0, 1920, top), (0, top + 2 * height, 1920, 1080 - top - 2 * height),
                          (0, 0, left, 1080), (left + 2 * width, 0, 1920 - left - 2 * width, 1080)]
                for area in around:
                    if whole.crop(*area).colours() != {bytes(BLACK)}:
                        rig.save_failure("fullscreen_%s" % which, whole)
                        self.fail("not black around the display: %s" % (area,))
                # Escape quits as it does in a window.
                with rig.held(self.x, "Escape"):
                    self.assertEqual(prog.wait(20), 0)
                self.assertEqual(prog.stdout().splitlines()[-1], "Closing GFX...done")


if __name__ == "__main__":
    unittest.main()
