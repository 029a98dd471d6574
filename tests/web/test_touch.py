"""The page on a phone: a 390 x 844 viewport at device-pixel ratio 3 with
a touch screen (DevTools emulation), played by touch events on the canvas
and on the page's buttons; and a gamepad, through a stand-in for
navigator.getGamepads, mapped as the desktop maps its pad. The pictures are
compared with the Linux cases' golden pictures, as in test_web.
"""

import time

import attract_rig
import rig
import test_play
import test_web
from phone_rig import Pad, Touch, center, phone
from rig import cell_area, is_black
from test_web import check_row_eaten, check_status, in_play, life_icons, same_maps
from web_rig import WebCase

# Where a finger moves from the middle of the canvas, in CSS pixels, for
# each route of test_play.
MOVES = {"left": (-40, 0), "up": (0, -40), "down": (0, 40), "right": (40, 0)}


def arrived_at(route):
    """A test for a capture of the route's end: its dots eaten, the others kept."""
    end, eaten = test_play.ROUTES[route]
    kept = [cell for cell in test_play.ROUTE_DOTS if cell not in eaten]
    return lambda shot: (not is_black(shot, cell_area(*end))
                         and all(is_black(shot, cell_area(*cell)) for cell in eaten if cell != end)
                         and all(test_play.has_dot(shot, *cell) for cell in kept))


class PhoneCase(WebCase):
    def setUp(self):
        super().setUp()
        phone(self.page, 390, 844, 3)
        self.touch = Touch(self.page)

    def start_phone(self, maps):
        self.open()
        self.page.pick_maps(maps, self.scratch)
        return self.page

    def tap_canvas(self):
        self.touch.tap_element("#screen")

    def attract_until_maze(self):
        """Taps the canvas on the attract screen; returns the level start."""
        return self.page.wait_picture(rig.shows_maze, "a level start after a tap")


class Touching(PhoneCase):
    def test_words_fit_a_touch_device(self):
        page = self.start_phone(same_maps("still.txt"))
        for words in (page.status(), page.evaluate("document.getElementById('help').textContent")):
            for told_of in ("Click", "click", "key", "F5", "Escape"):
                self.assertNotIn(told_of, words)
        self.assertIn("tap", page.status())

    def test_a_tap_starts_a_game_and_the_player_eats_the_row(self):
        page = self.start_phone(test_play.maps("row.txt"))
        self.assertFalse(rig.shows_maze(page.capture()))
        self.tap_canvas()
        check_row_eaten(self, page, self.attract_until_maze())

    def test_a_finger_held_in_a_direction_takes_the_player_along_its_route(self):
        for route, (dx, dy) in MOVES.items():
            with self.subTest(route=route):
                page = self.start_phone(test_play.maps("route.txt"))
                x, y = center(page, "#screen")
                self.touch.down(x, y)
                self.touch.move(x + dx, y + dy)
                try:
                    start = page.wait_picture(rig.shows_maze, "the level start")
                    self.assertTrue(all(test_play.has_dot(start, *c) for c in test_play.ROUTE_DOTS))
                    shot = page.wait_picture(arrived_at(route), "the end of the %s route" % route)
                finally:
                    self.touch.up()
                _, eaten = test_play.ROUTES[route]
                check_status(self, shot, "status_score_%d" % (10 * len(eaten)))

    def test_no_browser_gesture_takes_a_touch_over_the_game(self):
        page = self.start_phone(same_maps("still.txt"))
        styles = page.evaluate("""(() => {
          const s = getComputedStyle(document.getElementById('screen'));
          const f = getComputedStyle(document.getElementById('playfield'));
          const h = getComputedStyle(document.documentElement);
          return [s.touchAction, f.userSelect || f.webkitUserSelect, h.overscrollBehaviorY];
        })()""")
        self.assertEqual(styles, ["none", "none", "none"])
        # a swipe on the canvas neither scrolls nor selects
        x, y = center(page, "#screen")
        self.touch.down(x, y)
        for step in range(1, 6):
            self.touch.move(x, y - 30 * step)
        self.touch.up()
        self.assertEqual(page.evaluate("[window.scrollY, String(getSelection())]"), [0, ""])


class Buttons(PhoneCase):
    def test_pause_button_holds_play_still_and_goes_on(self):
        page = self.start_phone(test_play.maps("row.txt"))
        self.tap_canvas()
        start = self.attract_until_maze()
        page.wait_picture(in_play(start), "play to begin")
        self.touch.tap_element("#pause")
        page.wait(lambda: page.evaluate("document.body.dataset.paused") == "yes", "the pause sign")
        self.assertEqual(page.evaluate("document.getElementById('pause').textContent"), "Go on")
        held = page.capture()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            self.assertEqual(page.capture(), held, "the picture moved while paused")
        self.touch.tap_element("#pause")
        page.wait(lambda: page.evaluate("document.body.dataset.paused") == "no", "the sign to go")
        page.wait_picture(lambda shot: all(is_black(shot, cell_area(col, 3)) for col in range(2, 11)),
                          "the row eaten after the pause")

    def test_pause_tapped_on_the_attract_screen_is_dropped(self):
        page = self.start_phone(test_play.maps("row.txt"))
        # the attract screen asks for no pause: the press is let go unseen,
        # as P pressed there is on the desktop
        self.touch.tap_element("#pause")
        test_web.count_pictures(page, 5, lambda s: not rig.shows_maze(s), "five attract pictures")
        self.tap_canvas()
        start = self.attract_until_maze()
        test_web.count_pictures(page, 5, in_play(start), "five pictures of play")
        self.assertNotEqual(page.evaluate("document.body.dataset.paused"), "yes")

    def test_quit_asks_first_and_then_ends_the_game_to_the_attract_screen(self):
        page = self.start_phone(same_maps("attract_four.txt"))
        self.tap_canvas()
        self.attract_until_maze()
        page.wait_picture(lambda s: attract_rig.status_shows(s, 40, 3, 1), "40 points")
        self.touch.tap_element("#quit")
        page.wait(lambda: page.evaluate("!document.getElementById('confirm').hidden"),
                  "the question")
        # "Play on": the question goes and play goes on
        self.touch.tap_element("#quit-no")
        page.wait(lambda: page.evaluate("document.getElementById('confirm').hidden"),
                  "the question to go")
        shot = test_web.count_pictures(page, 5, rig.shows_maze, "five pictures of play")
        self.assertTrue(rig.shows_maze(shot))
        self.touch.tap_element("#quit")
        page.wait(lambda: page.evaluate("!document.getElementById('confirm').hidden"),
                  "the question again")
        self.touch.tap_element("#quit-yes")
        want = attract_rig.opening(40, 40)
        page.wait_picture(lambda s: attract_rig.mono_of(s) == want, "the opening with 40 and 40")
        self.assertEqual(page.state(), "running")

    def test_menu_gives_an_extra_life_and_the_next_level(self):
        page = self.start_phone(test_play.maps("still.txt"))
        self.tap_canvas()
        start = self.attract_until_maze()
        page.wait_picture(in_play(start), "play to begin")
        self.touch.tap_element("#menu-button")
        page.wait(lambda: page.evaluate("!document.getElementById('menu').hidden"), "the menu")
        before = life_icons(page.capture())
        self.touch.tap_element("#extra-life")
        page.wait_picture(lambda s: life_icons(s) != before, "a life more")
        # one tap, one life, however long the game took to look
        lives = life_icons(test_web.count_pictures(page, 10, lambda s: True, "ten frames"))
        self.assertEqual(lives, before + 1)
        self.touch.tap_element("#next-level")
        shot = page.wait_picture(test_web.shows_level_fixture, "level 2's start")
        self.assertEqual(life_icons(shot), lives)


class Gamepad(WebCase):
    def setUp(self):
        super().setUp()
        self.pad = Pad(self.page)

    def start_pad(self, maps):
        self.open()
        self.page.pick_maps(maps, self.scratch)
        return self.page

    def test_stick_and_d_pad_take_the_player_along_the_routes(self):
        # what is held from the attract screen on (axes, buttons), and its route
        rows = [((-1, 0), (), "left"), ((0, -0.9), (), "up"), ((0, 0), {13}, "down"),
                ((0, 0), {15}, "right"), ((0.3, 0), {12}, "up"),
                # the axis leaning further wins
                ((0.6, 0.9), (), "down")]
        for axes, buttons, route in rows:
            with self.subTest(axes=axes, buttons=buttons):
                page = self.start_pad(test_play.maps("route.txt"))
                self.pad.set(axes, buttons)
                try:
                    page.wait_picture(rig.shows_maze, "the level start")
                    shot = page.wait_picture(arrived_at(route), "the end of the %s route" % route)
                finally:
                    self.pad.rest()
                _, eaten = test_play.ROUTES[route]
                check_status(self, shot, "status_score_%d" % (10 * len(eaten)))

    def test_stick_inside_the_dead_zone_does_nothing_and_any_button_starts(self):
        page = self.start_pad(same_maps("level.txt"))
        self.pad.set((-0.45, 0.45))  # 58 of 128: inside the dead zone of 64
        seen = test_web.count_pictures(page, 5, lambda s: not rig.shows_maze(s),
                                       "five attract pictures with the stick inside the dead zone")
        self.assertFalse(rig.shows_maze(seen))
        self.pad.set((0, 0), {0})
        shot = page.wait_picture(rig.shows_maze, "a level start after button 0")
        self.pad.rest()
        rig.check_golden(self, shot, "level_start")

    def test_start_pauses_and_goes_on_and_back_quits(self):
        page = self.start_pad(test_play.maps("row.txt"))
        self.pad.set((0, 0), {1})
        start = page.wait_picture(rig.shows_maze, "a level start")
        self.pad.rest()
        page.wait_picture(in_play(start), "play to begin")
        for paused in ("yes", "no"):
            self.pad.set((0, 0), {9})
            page.wait(lambda: page.evaluate("document.body.dataset.paused") == paused,
                      "data-paused %s after Start" % paused)
            self.pad.rest()
            if paused == "yes":
                held = page.capture()
                deadline = time.monotonic() + 1
                while time.monotonic() < deadline:
                    self.assertEqual(page.capture(), held, "the picture moved while paused")
        page.wait_picture(lambda s: s != held, "play to go on")
        self.pad.set((0, 0), {8})
        page.wait(lambda: page.state() == "ended", "the program to end after Back")
        self.pad.rest()
        self.assertEqual(page.console_lines()[-1], "Closing GFX...done")
