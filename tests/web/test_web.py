"""The game in a web page: the built page served on 127.0.0.1 in headless
Chromium, with real key and mouse events, and the canvas's pixels compared
with the golden pictures of the Linux end-to-end cases (tests/e2e/golden/)
on the same fixture maps (tests/maps/, described in test_play), handed
to the page through its own map picker.
"""

import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

import attract_rig
import rig
import test_play
import web_rig
from rig import cell_area, is_black, STATUS_ROW
from web_rig import PageFailed, WebCase

BANNER = "Dotwick... Gulpo for Zorbs!"


def same_maps(name):
    text = rig.fixture(name)
    return {n: text for n in web_rig.map_files()}


shows_level_fixture = test_play.shows_level_fixture
life_icons = test_play.life_icons


def check_status(test, shot, name):
    rig.check_golden(test, shot.crop(*STATUS_ROW), name)


def check_row_eaten(test, page, start):
    """row.txt's play from its level start: the player runs left along row
    3, eats its nine dots and stops at the wall; returns that picture."""
    for col in range(1, 10):
        test.assertTrue(test_play.has_dot(start, col, 3), col)

    def stopped(shot):
        return (all(is_black(shot, cell_area(col, 3)) for col in range(2, 11))
                and not is_black(shot, cell_area(1, 3)))
    shot = page.wait_picture(stopped, "the player stopped at the wall")
    check_status(test, shot, "status_score_90")
    return shot


def in_play(start):
    """A test for a capture of play: a maze, and not the level-start picture."""
    return lambda shot: rig.shows_maze(shot) and shot != start


# Looks at the canvas every few milliseconds for a change of the status
# row's lives (x 80 to 570), then takes the focus from the game; true, or
# false if nothing changed for 20 s.
_BLUR_WHEN_LIVES_CHANGE = """new Promise(done => {
  const canvas = document.getElementById("screen");
  const lives = () => canvas.getContext("2d").getImageData(80, 0, 490, 10).data.join();
  const before = lives();
  const deadline = performance.now() + 20000;
  const look = () => {
    if (lives() !== before) {
      canvas.blur();
      done(true);
    } else if (performance.now() > deadline) {
      done(false);
    } else {
      setTimeout(look, 4);
    }
  };
  look();
})"""


def count_pictures(page, n, test, what):
    """Waits until n different pictures in a row that pass test have been
    captured (each a frame of the game at least); returns the last."""
    seen = []

    def more():
        shot = page.capture()
        if not test(shot):
            seen.clear()
        elif not seen or seen[-1] != shot:
            seen.append(shot)
        return seen[-1] if len(seen) >= n else None
    return page.wait(more, what, timeout=60)


class Loading(WebCase):
    def test_banner_and_layer_lines_in_the_console_panel(self):
        self.open()
        lines = self.page.wait(lambda: (lambda ls: ls if len(ls) >= 5 else None)(
            self.page.console_lines()), "the banner lines")
        self.assertEqual(lines[:3], [BANNER, "Multi-Platform GFX Header",
                                     "Web variant: 600 x 400 canvas filled by the game window"])
        self.assertRegex(lines[3], r"^Using the page's canvas, Emscripten \d+\.\d+\.\d+$")
        self.assertRegex(lines[4], r"^Built with Emscripten, see \S+$")
        self.assertEqual(self.page.error_lines(), [])
        self.assertEqual(self.page.evaluate("document.title"), BANNER)

    def test_a_module_that_cannot_load_is_said_on_the_page(self):
        # what is wrong with the site, and what the page must then say
        cases = [("dotwick.wasm", None), ("dotwick.wasm", b"\0asm broken"),
                 ("dotwick.js", None)]
        for name, content in cases:
            with self.subTest(name=name, content=content):
                site = web_rig.Site()
                self.addCleanup(site.cleanup)
                if content is None:
                    site.remove(name)
                else:
                    site.write(name, content)
                server = web_rig.Server(site.root)
                self.addCleanup(server.stop)
                self.page.navigate(server.url("index.html"))
                rig.wait_for(lambda: self.page.state() == "failed", 30, what="the page to fail")
                self.assertTrue(self.page.status().startswith("The game failed: "),
                                self.page.status())
                self.assertTrue(any(line.startswith("page: the game failed: ")
                                    for line in self.page.console_lines()))
                # and every wait of the rig stops with the page's words, not
                # with a time-out
                with self.assertRaises(PageFailed) as raised:
                    self.page.wait_picture(rig.shows_maze, "a maze", timeout=30)
                self.assertIn("The game failed", str(raised.exception))

    def test_a_module_that_fails_while_running_is_said_on_the_page(self):
        # the program's 30th sleep (on the attract screen) throws, as a
        # failing import would
        sleep = "function _emscripten_sleep(ms){"
        path = os.path.join(self.site.root, "dotwick.js")
        with open(path) as f:
            script = f.read()
        self.assertIn(sleep, script, "the loader's sleep is not where this case looks for it")
        injected = 'if((Module.testSleeps=(Module.testSleeps|0)+1)>=30)throw new Error("injected failure");'
        self.site.write("dotwick.js", script.replace(sleep, sleep + injected, 1))
        self.page.navigate(self.server.url("index.html"))
        rig.wait_for(lambda: self.page.state() == "failed", 30, what="the page to fail")
        self.assertIn("injected failure", self.page.status())
        self.assertEqual(self.page.console_lines()[0], BANNER)

    def test_after_a_failure_start_again_starts_a_game(self):
        # the first run's 30th sleep throws; the run started again plays
        sleep = "function _emscripten_sleep(ms){"
        path = os.path.join(self.site.root, "dotwick.js")
        with open(path) as f:
            script = f.read()
        self.assertIn(sleep, script, "the loader's sleep is not where this case looks for it")
        injected = ('if(!window.testFailed&&(Module.testSleeps=(Module.testSleeps|0)+1)>=30)'
                    '{window.testFailed=1;throw new Error("injected failure");}')
        self.site.write("dotwick.js", script.replace(sleep, sleep + injected, 1))
        self.page.open(self.server.url("index.html"))
        rig.wait_for(lambda: self.page.state() == "failed", 30, what="the page to fail")
        self.assertFalse(self.page.evaluate("document.getElementById('again').hidden"),
                         "no Start again after the failure")
        self.page.click("#again")
        self.page.wait(lambda: self.page.state() == "running", "the game started again")
        self.page.click_canvas()
        self.level_start()  # a maze: a game began
        self.assertEqual(self.page.state(), "running")

    def test_canvas_is_drawn_at_the_largest_whole_zoom_that_fits(self):
        # the window's inner size, and the zoom the canvas must then have
        rows = [(1000, 900, 1), (1400, 1200, 2), (2000, 1600, 3), (500, 500, 1)]
        self.open()
        self.page.wait_picture(lambda s: True, "a picture")
        self.assertEqual(self.page.evaluate("getComputedStyle(document.getElementById("
                                            "'screen')).imageRendering"), "pixelated")
        for width, height, zoom in rows:
            with self.subTest(width=width, height=height):
                self.page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                               deviceScaleFactor=1, mobile=False)
                size = self.page.wait(lambda: (lambda r: r if r[0] == 600 * zoom else None)(
                    self.page.evaluate("(() => { const r = document.getElementById('screen')"
                                       ".getBoundingClientRect(); return [r.width, r.height,"
                                       " document.documentElement.scrollHeight]; })()")),
                    "the canvas at zoom %d" % zoom, timeout=10)
                self.assertEqual(size[1], 400 * zoom)
                if zoom > 1:  # zoomed, the whole page still fits the window
                    self.assertLessEqual(size[2], height)


class Pictures(WebCase):
    def test_attract_opening_picture(self):
        page = self.start(hold_first=True)
        want = attract_rig.opening()
        shot = page.wait_held_picture(lambda s: attract_rig.mono_of(s) == want,
                                      "the attract screen's opening picture")
        rig.check_golden(self, shot, "attract_opening")

    def test_level_start_picture(self):
        self.start(same_maps("level.txt"))
        rig.check_golden(self, self.level_start(), "level_start")


class Play(WebCase):
    def test_runs_left_eats_nine_dots_and_stops_at_the_wall(self):
        page = self.start(test_play.maps("row.txt"))
        shot = check_row_eaten(self, page, self.level_start())
        self.assertTrue(test_play.has_dot(shot, 12, 5))

    def test_held_key_takes_the_player_along_its_route(self):
        for key, route in test_play.KEYS:
            with self.subTest(key=key):
                end, eaten = test_play.ROUTES[route]
                arrived = test_play.route_arrived(end, eaten)
                page = self.start(test_play.maps("route.txt"))
                keys = (key,) if isinstance(key, str) else key
                page.arm_hold()
                with page.held(*keys):
                    start = page.wait_held_picture(rig.shows_maze, "the level start")
                    self.assertTrue(all(test_play.has_dot(start, *c) for c in test_play.ROUTE_DOTS))
                    shot = page.wait_picture(arrived, "the end of the %s route" % route)
                check_status(self, shot, "status_score_%d" % (10 * len(eaten)))
                self.assertTrue(test_play.has_dot(shot, 12, 14))


    def test_p_holds_play_still_under_a_sign_and_p_again_goes_on(self):
        page = self.start(test_play.maps("row.txt"))
        start = self.level_start()
        page.wait_picture(in_play(start), "play to begin")
        page.press("p")
        page.wait(lambda: page.evaluate("document.body.dataset.paused") == "yes", "the pause sign")
        self.assertIn("(paused)", page.evaluate("document.title"))
        held = page.capture()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            self.assertEqual(page.capture(), held, "the picture moved while paused")
        page.press("p")
        page.wait(lambda: page.evaluate("document.body.dataset.paused") == "no", "the sign to go")
        self.assertNotIn("(paused)", page.evaluate("document.title"))
        page.wait_picture(lambda shot: shot != held, "play to go on")
        page.wait_picture(lambda shot: all(is_black(shot, cell_area(col, 3)) for col in range(2, 11)),
                          "the row eaten after the pause")


class Levels(WebCase):
    def mark_page(self):
        """Leaves a mark in the page's window that a reload would wipe."""
        self.page.evaluate("window.dotwickTestMark = 1")

    def check_not_reloaded(self):
        self.assertEqual(self.page.evaluate("window.dotwickTestMark"), 1, "the page was reloaded")

    def test_last_dot_starts_level_two_from_map01_with_the_bonus(self):
        page = self.start(test_play.maps("last.txt"))
        self.level_start(arm_next=True)
        shot = page.wait_held_picture(shows_level_fixture, "level 2's start")
        rig.check_golden(self, shot, "level2_start_1030")

    def test_f5_skips_a_level_without_the_bonus_and_keeps_the_page(self):
        page = self.start(test_play.maps("still.txt"))
        start = self.level_start()
        page.wait_picture(in_play(start), "play to begin")
        self.mark_page()
        page.arm_hold()
        page.press("F5", hold=0.2)
        shot = page.wait_held_picture(shows_level_fixture, "level 2's start")
        rig.check_golden(self, shot, "level2_start_0")
        self.check_not_reloaded()


class Keys(WebCase):
    def test_page_takes_the_game_keys_from_the_browser_and_no_other(self):
        # key, and whether the page keeps its default action from the browser
        rows = [("F5", True), ("F12", True), ("F6", True), ("Left", True), ("Down", True),
                ("Escape", True), ("a", True), ("p", True), ("Tab", False), ("x", False),
                ("Return", False)]
        page = self.start(same_maps("still.txt"))
        page.evaluate("window.dotwickTestKeys = []; window.addEventListener('keydown', e =>"
                      " window.dotwickTestKeys.push([e.code, e.defaultPrevented]))")
        for key, kept in rows:
            with self.subTest(key=key):
                if key != "Escape":
                    page.press(key, hold=0.15)
                else:  # Escape would start a game and quit it: its event alone
                    page.evaluate("document.getElementById('screen').dispatchEvent(new "
                                  "KeyboardEvent('keydown', {code: 'Escape', bubbles: true,"
                                  " cancelable: true}))")
                event = page.evaluate("window.dotwickTestKeys && window.dotwickTestKeys.pop()")
                self.assertIsNotNone(event, "the page was reloaded")
                code, prevented = event
                self.assertEqual(code, web_rig.KEYS[key][1])
                self.assertEqual(prevented, kept)

    def test_keys_reach_the_game_only_once_a_click_gave_it_the_focus(self):
        self.open()
        page = self.page
        page.pick_maps(same_maps("level.txt"), self.scratch)
        self.assertEqual(page.status(), "Click the game to give it the keys.")
        with page.held("Left"):
            # five pictures of the attract screen, each followed by a poll
            seen = count_pictures(page, 5, lambda s: not rig.shows_maze(s),
                                  "five attract pictures with Left held, unfocused")
        self.assertFalse(rig.shows_maze(seen), "a key reached the game unfocused")
        page.click_canvas()
        self.assertIn("F5 and F12", page.status())
        rig.check_golden(self, self.level_start(), "level_start")

    def test_keys_held_when_the_focus_leaves_are_let_go(self):
        page = self.start(same_maps("still.txt"))
        start = self.level_start()
        page.wait_picture(in_play(start), "play to begin")
        before = life_icons(page.capture())
        page.key_down("F6")  # an extra life every frame while it is held
        # The page itself takes the focus away once the lives row changes,
        # so that however slow the rig is, the lives cannot fill the row.
        self.assertTrue(page.evaluate(_BLUR_WHEN_LIVES_CHANGE), "no new life with F6 held")
        self.assertEqual(page.status(), "Click the game to give it the keys.")
        lives = life_icons(count_pictures(page, 2, lambda s: True, "two frames after the blur"))
        self.assertGreater(lives, before)  # F6 was held
        self.assertLess(lives, 40)  # the row has room for more
        # 30 frames later no life was added: the game saw F6 let go
        self.assertEqual(life_icons(count_pictures(page, 30, lambda s: True, "30 frames")), lives)
        page.key_up("F6")

    def test_f12_ends_the_game_and_the_attract_screen_returns_with_its_score(self):
        page = self.start(same_maps("attract_four.txt"))
        self.level_start()
        page.wait_picture(lambda s: attract_rig.status_shows(s, 40, 3, 1), "40 points")
        page.evaluate("window.dotwickTestMark = 1")
        page.arm_hold()
        page.press("F12", hold=0.2)
        want = attract_rig.opening(40, 40)
        page.wait_held_picture(lambda s: attract_rig.mono_of(s) == want,
                               "the opening with 40 and 40")
        self.assertEqual(page.evaluate("window.dotwickTestMark"), 1, "the page was reloaded")


class Quit(WebCase):
    def test_quit_keys_end_with_closing_gfx_and_offer_to_start_again(self):
        for key in ("Escape", "o"):
            with self.subTest(key=key):
                page = self.start(same_maps("still.txt"))
                start = self.level_start()
                page.wait_picture(in_play(start), "play to begin")
                page.press(key, hold=0.2)
                page.wait(lambda: page.state() == "ended", "the program to end")
                lines = page.console_lines()
                self.assertEqual(lines[0], BANNER)
                self.assertEqual(lines[-1], "Closing GFX...done")
                self.assertEqual(page.error_lines(), [])
                self.assertEqual(page.status(), "The game has ended.")
                self.assertTrue(page.evaluate("!document.getElementById('again').hidden"))
                # started again in the same page, on the same maps
                page.evaluate("window.dotwickTestMark = 1")
                page.arm_hold()  # the new run's opening
                page.click("#again")
                page.wait(lambda: page.state() == "running" and
                          page.console_lines()[:1] == [BANNER], "the program to start again")
                self.assertNotIn("Closing GFX...done", page.console_lines())
                # a fresh run: the opening picture without scores
                want = attract_rig.opening()
                page.wait_held_picture(lambda s: attract_rig.mono_of(s) == want,
                                       "the opening again")
                self.assertEqual(page.evaluate("window.dotwickTestMark"), 1, "the page was reloaded")
                self.assertEqual(self.level_start(), start, "not the maps picked before")


class Maps(WebCase):
    def test_a_missing_map_file_is_named_in_the_console_panel(self):
        # a folder of maps beside the page, without map00.txt
        self.site.write("some-maps/map01.txt", rig.fixture("level.txt"))
        self.site.write("some-maps/map02.txt", rig.fixture("level.txt"))
        self.open("?maps=some-maps")
        self.page.click_canvas()
        with self.page.held("Left"):
            self.page.wait_line("Error with file map00.txt")
        self.assertIn("Error with file map00.txt", self.page.error_lines())
        self.assertEqual(self.page.state(), "running")

    def test_picked_maps_replace_the_bundled_ones(self):
        # the shipped map00.txt's level start differs from the fixture's
        page = self.start()
        shipped = self.level_start()
        self.assertNotEqual(shipped.crop(*test_play.LEVEL_AREA),
                            rig.golden("level_start").crop(*test_play.LEVEL_AREA))
        page.wait_picture(in_play(shipped), "play to begin")
        page.press("F12", hold=0.2)
        page.wait_picture(lambda s: not rig.shows_maze(s), "the attract screen")
        page.pick_maps(same_maps("level.txt"), self.scratch)
        page.click_canvas()
        rig.check_golden(self, self.level_start(), "level_start")


# ---------------------------------------------------------------- the probe

# A page of the test's own that runs the layer probe with the given arguments
# and keeps its lines, its exit status and the bytes of the file it saved.
PROBE_PAGE = """<!doctype html>
<canvas id="screen" width="600" height="400"></canvas>
<script src="gfx_probe.js"></script>
<script>
window.probe = {lines: [], status: null, saved: null};
createGfxProbe({
  canvas: document.getElementById("screen"), arguments: %s,
  print: text => probe.lines.push(text), printErr: text => probe.lines.push(text),
  preRun: [module => { window.probeModule = module; }],
  onExit: status => {
    try { probe.saved = Array.from(probeModule.FS.readFile(%s)); } catch (e) { probe.saved = []; }
    probe.status = status;
  },
});
</script>
"""


def bmp_picture(data):
    """A 24- or 32-bit BMP as a rig.Picture."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _planes, bits = struct.unpack_from("<iiHH", data, 18)
    step = bits // 8
    stride = (width * step + 3) & ~3
    rgb = bytearray()
    for row in range(abs(height)):
        at = offset + (abs(height) - 1 - row if height > 0 else row) * stride
        for col in range(width):
            b, g, r = data[at + col * step:at + col * step + 3]
            rgb += bytes((r, g, b))
    return rig.Picture(width, abs(height), rgb)


class Probe(unittest.TestCase):
    """The layer's calls that the game never makes, run by the same probe as
    on Linux (tests/e2e/gfx_probe.cpp): windows at any corner, a line, and
    save_window, whose file is compared with the Linux layer's."""

    def setUp(self):
        self.site = tempfile.mkdtemp(prefix="dotwick-web-probe-")
        self.addCleanup(shutil.rmtree, self.site, True)
        for name in ("gfx_probe.js", "gfx_probe.wasm"):
            shutil.copy(os.path.join(web_rig.config["web"], "probe", name), self.site)
        self.server = web_rig.Server(self.site)
        self.addCleanup(self.server.stop)
        self.browser = web_rig.Browser()
        self.addCleanup(self.browser.stop)
        self.page = self.browser.page()
        self.addCleanup(self.page.close)

    def run_probe(self, name, *corners):
        """Runs the probe on a page of its own; returns its lines, status,
        saved file and the canvas."""
        args = [name] + ["%d,%d" % c for c in corners]
        with open(os.path.join(self.site, "probe.html"), "w") as f:
            f.write(PROBE_PAGE % (json.dumps(args), json.dumps(name + ".bmp")))
        self.page.navigate(self.server.url("probe.html"))
        done = rig.wait_for(lambda: self.page.evaluate(
            "window.probe && probe.status !== null ? probe : null"),
                            30, what="the probe to end")
        return done["lines"], done["status"], bytes(done["saved"]), self.page.capture()

    def linux_bmp(self):
        """The file that the Linux windowed layer saves for the same probe."""
        path = os.path.join(os.path.dirname(rig.config["image_dump"]), "gfx_probe")
        if not os.path.isfile(path):
            self.fail("no Linux gfx_probe at %r: build the Linux tree's test targets" % path)
        x = rig.start_x(640, 480)
        self.addCleanup(x.stop)
        work = tempfile.mkdtemp(prefix="dotwick-gfx-")
        self.addCleanup(shutil.rmtree, work, True)
        subprocess.run([path, "shot", "10,20"], cwd=work, env=x.env(), check=True,
                       capture_output=True, timeout=30)
        with open(os.path.join(work, "shot.bmp"), "rb") as f:
            return f.read()

    def test_windows_at_any_corner_are_made_at_the_origin(self):
        lines, status, _, _ = self.run_probe("shot", (640, 0), (-1, -1), (10, 20))
        self.assertEqual(status, 0, lines)
        self.assertNotIn("New Window outside of range", lines)
        self.assertEqual([l for l in lines if l.startswith("window at")],
                         ["window at 640,0: made", "window at -1,-1: made",
                          "window at 10,20: made"])
        self.assertEqual(lines[-1], "Closing GFX...done")

    def test_saved_line_is_the_linux_layers_picture_and_the_canvas_shows_it(self):
        lines, status, saved, canvas = self.run_probe("shot", (10, 20))
        self.assertEqual(status, 0, lines)
        self.assertIn('Now saving "shot.bmp"...done', lines)
        self.assertEqual(saved[:2], b"BM")
        self.assertEqual(struct.unpack("<ii", saved[18:26]), (40, 30))
        picture = bmp_picture(saved)
        self.assertEqual(picture.count((255, 255, 255)), 40, "a line of 40 pixels")
        problem = rig.mismatch(picture, bmp_picture(self.linux_bmp()))
        self.assertIsNone(problem, "the web layer's BMP against the Linux one")
        self.assertIsNone(rig.mismatch(canvas.crop(0, 0, 40, 30), picture), "the canvas")

    def test_failed_save_says_so_and_returns_non_zero(self):
        lines, status, _, _ = self.run_probe("no such folder/shot", (10, 20))
        self.assertNotEqual(status, 0)
        self.assertIn('Now saving "no such folder/shot.bmp"...failed done', lines)


if __name__ == "__main__":
    unittest.main()
