"""The page as a phone game: on a touch screen the game and its four
controls fill the view (the largest whole zoom they leave room for, the
controls in view with no scrolling) and the rest of the page waits behind
"More", closed; in portrait a line invites the player to turn the phone;
every control is a finger's size. "Fill the screen" shows the picture at
the size that fits, sharp. On a desktop the page stays as it was, with the
controls next to the game on a wide screen. The quit question is a dialog.
"""

import json

from phone_rig import box, phone
from test_keep import choose
from web_rig import WebCase

# Phones and tablets (CSS pixels and device-pixel ratio), each both ways.
DEVICES = [(390, 844, 3), (360, 800, 2), (412, 915, 2.625), (768, 1024, 2), (820, 1180, 2)]
SIZES = [size for w, h, r in DEVICES for size in ((w, h, r), (h, w, r))]

# Every control a finger may need on the page, in view or behind "More".
_CONTROL_HEIGHTS = """Array.from(document.querySelectorAll(
  "button, select, #more label, #more a, #again"))
  .filter(e => e.getClientRects().length)
  .map(e => [e.id || e.textContent.trim().slice(0, 30), e.getBoundingClientRect().height])"""


def pixels(picture):
    """A picture's pixels, 3 bytes each, row by row."""
    return [picture.rgb[i:i + 3] for i in range(0, len(picture.rgb), 3)]


def share(canvas, width, height):
    """The part of the screen the canvas takes."""
    return canvas[2] * canvas[3] / (width * height)


class PhoneLayout(WebCase):
    def whole_zoom(self, ratio):
        """Waits for the canvas at a whole zoom in device pixels; returns the zoom."""
        def look():
            zoom = int(self.page.evaluate("document.getElementById('screen').dataset.zoom") or 0)
            w, h = box(self.page, "#screen")[2:]
            return zoom and abs(w * ratio - 600 * zoom) < 0.05 and \
                abs(h * ratio - 400 * zoom) < 0.05 and zoom
        return self.page.wait(look, "a whole zoom", timeout=10)

    def test_each_phone_shows_the_game_and_its_controls_in_view_at_the_largest_whole_zoom(self):
        for width, height, ratio in SIZES:
            with self.subTest(width=width, height=height, ratio=ratio):
                phone(self.page, width, height, ratio)
                self.open()
                zoom = self.whole_zoom(ratio)
                canvas = box(self.page, "#screen")
                controls = box(self.page, "#controls")
                self.assertEqual(self.page.evaluate("document.body.dataset.device"), "touch")
                for name, (x, y, w, h) in (("the canvas", canvas), ("the controls", controls)):
                    self.assertTrue(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
                                    "%s stand outside the view: %r" % (name, (x, y, w, h)))
                self.assertFalse(self.page.evaluate(
                    "document.getElementById('more').getClientRects().length"),
                    "the More part is open")
                for button in ("#pause", "#quit", "#menu-button", "#full-screen", "#more-button"):
                    x, y, w, h = box(self.page, button)
                    self.assertTrue(w > 0 and y + h <= height, button + " out of view")
                # one zoom more would not leave the controls their room (and
                # the page 16 CSS pixels of margins and gaps)
                landscape = width > height
                room_w = width - (controls[2] if landscape else 0) - 16
                room_h = height - (0 if landscape else controls[3]) - 16
                self.assertTrue(600 * (zoom + 1) / ratio > room_w or
                                400 * (zoom + 1) / ratio > room_h,
                                "zoom %d leaves room for %d in %r" % (zoom, zoom + 1,
                                                                      (room_w, room_h)))
                self.assertEqual(self.page.evaluate(
                    "getComputedStyle(document.getElementById('turn')).display") != "none",
                    not landscape, "the line inviting to turn the phone")
                print("share %dx%d@%g: %.1f %% at zoom %d" % (width, height, ratio,
                                                              100 * share(canvas, width, height),
                                                              zoom))

    def test_more_opens_the_rest_of_the_page_and_every_control_is_a_fingers_size(self):
        phone(self.page, 390, 844, 3)
        self.open()
        self.whole_zoom(3)
        self.assertEqual(self.page.evaluate(
            "document.getElementById('more-button').getAttribute('aria-expanded')"), "false")
        self.page.click("#more-button")
        self.page.wait(lambda: self.page.evaluate(
            "document.getElementById('more').getClientRects().length") > 0, "the More part open")
        self.assertEqual(self.page.evaluate(
            "document.getElementById('more-button').getAttribute('aria-expanded')"), "true")
        for part in ("#maps", "#zoom", "#pace", "#keys", "#pause-hidden", "#forget", "#demo",
                     "#console"):
            self.assertTrue(self.page.evaluate(
                "document.querySelector(%s).getClientRects().length" % json.dumps(part)), part)
        self.assertEqual(self.whole_zoom(3), 1, "opening More changed the zoom")
        # the question and the menu open too, so that their buttons are measured
        self.page.click("#quit")
        self.page.click("#menu-button")
        small = [(name, h) for name, h in self.page.evaluate(_CONTROL_HEIGHTS) if h < 44]
        self.assertEqual(small, [], "controls lower than 44 CSS pixels")
        self.assertTrue(self.page.evaluate("document.getElementById('quit-yes').getClientRects()"
                                           ".length > 0"), "the question did not open")
        self.page.click("#quit-no")
        self.page.click("#menu-button")
        self.page.click("#more-button")
        self.page.wait(lambda: not self.page.evaluate(
            "document.getElementById('more').getClientRects().length"), "the More part closed")


class DesktopLayout(WebCase):
    window = (1280, 800)

    def test_the_desktop_shows_the_whole_page_and_the_controls_next_to_the_game(self):
        self.open()
        self.assertEqual(self.page.evaluate("document.body.dataset.device"), "desktop")
        self.assertFalse(self.page.evaluate(
            "document.getElementById('more-button').getClientRects().length"), "More on a desktop")
        self.assertFalse(self.page.evaluate(
            "document.getElementById('turn').getClientRects().length"))
        for part in ("#maps", "#zoom", "#console", "#demo"):
            self.assertTrue(self.page.evaluate(
                "document.querySelector(%s).getClientRects().length" % json.dumps(part)), part)
        self.assertEqual(self.page.evaluate("document.body.dataset.layout"), "landscape")
        canvas = box(self.page, "#screen")
        controls = box(self.page, "#controls")
        gap = controls[0] - (canvas[0] + canvas[2])
        self.assertTrue(0 <= gap <= 16, "the controls stand %g px from the canvas" % gap)


class FillTheScreen(WebCase):
    def filled_pair(self):
        """The game's picture and the filled one, of the same picture shown."""
        def look():
            if not self.page.evaluate("lastRun && fillShown === lastRun.picturesShown"):
                return None
            source = self.page.capture()
            shown = self.page.capture("filled")
            same = self.page.evaluate("fillShown === lastRun.picturesShown")
            return same and self.page.capture() == source and (source, shown)
        return self.page.wait(look, "the filled picture of the picture shown", timeout=20)

    def check_sharp(self, source, shown):
        """The filled picture is sharp: a pixel of a colour of no game pixel
        (a blend) stands only on an edge between game pixels of two colours,
        its middle within half a pixel of the edge, so that an edge has at
        most one blended pixel across it (a smooth scale of the game's own
        pixels blends over a whole game pixel); every other pixel has the
        colour of a game pixel under it or beside it."""
        game, filled = pixels(source), pixels(shown)
        colours = set(game)
        sw, sh = source.width, source.height
        w, h = shown.width, shown.height
        reach = 0.5 * sw / w  # half a filled pixel, in game pixels

        def at(i, j):
            return game[min(sh - 1, max(0, j)) * sw + min(sw - 1, max(0, i))]

        blends = 0
        for y in range(h):
            v = (y + 0.5) * sh / h
            j = int(v)
            nj = j - 1 if v - j < 0.5 else j + 1
            near_row = min(v - j, j + 1 - v) <= reach
            for x in range(w):
                colour = filled[y * w + x]
                u = (x + 0.5) * sw / w
                i = int(u)
                if colour not in colours:
                    blends += 1
                    ni = i - 1 if u - i < 0.5 else i + 1
                    near_column = min(u - i, i + 1 - u) <= reach
                    edge = (near_column and at(ni, j) != at(i, j)) or \
                        (near_row and at(i, nj) != at(i, j)) or \
                        (near_row and near_column and at(ni, nj) != at(i, j))
                    self.assertTrue(edge, "a blended pixel at (%d, %d) on no edge" % (x, y))
                elif y % 7 == 0:
                    near = {at(i + di, j + dj) for di in (-1, 0, 1) for dj in (-1, 0, 1)}
                    self.assertIn(colour, near, "pixel (%d, %d)" % (x, y))
        return blends

    def test_fill_the_screen_fills_the_room_with_sharp_pixels(self):
        for width, height, ratio in ((390, 844, 3), (844, 390, 3), (1280, 800, 1.25)):
            with self.subTest(width=width, height=height, ratio=ratio):
                touch = ratio > 1.5
                phone(self.page, width, height, ratio, mobile=touch, touch=touch)
                self.open()
                choose(self.page, "zoom", "fill")
                self.page.wait(lambda: not self.page.evaluate(
                    "document.getElementById('filled').hidden"), "the filled picture")
                source, shown = self.filled_pair()
                canvas = box(self.page, "#screen")
                self.assertEqual(box(self.page, "#filled"), canvas)
                self.assertAlmostEqual(shown.width / ratio, canvas[2], delta=0.05)
                whole = int(self.page.evaluate("document.getElementById('screen').dataset.zoom"))
                self.assertGreater(shown.width, 600 * whole, "no larger than the whole zoom")
                # the room left: the window less the controls beside or under
                controls = box(self.page, "#controls")
                landscape = width > height
                room = (width - (controls[2] if landscape else 0),
                        height - (0 if landscape else controls[3]))
                self.assertTrue(canvas[0] + canvas[2] <= width and
                                (canvas[2] >= room[0] * 0.9 or canvas[3] >= room[1] * 0.9),
                                "%r fills no room of %r" % (canvas, room))
                self.assertGreater(self.check_sharp(source, shown), 0,
                                   "no edge blended: not scaled smoothly")
                print("fill %dx%d@%g: %.1f %%" % (width, height, ratio,
                                                   100 * share(canvas, width, height)))
                choose(self.page, "zoom", "0")
                self.page.wait(lambda: self.page.evaluate(
                    "document.getElementById('filled').hidden"), "the whole zoom again")


class QuitDialog(WebCase):
    def test_the_quit_question_is_a_dialog_that_takes_the_focus_and_gives_it_back(self):
        phone(self.page, 844, 390, 3)
        self.open()
        self.page.click("#quit")
        self.page.wait(lambda: self.page.evaluate(
            "!document.getElementById('confirm').hidden"), "the question")
        self.assertEqual(self.page.evaluate(
            "document.getElementById('confirm').getAttribute('role')"), "alertdialog")
        label = self.page.evaluate(
            "document.getElementById(document.getElementById('confirm')"
            ".getAttribute('aria-labelledby')).textContent")
        self.assertEqual(label, "End this game?")
        self.assertEqual(self.page.evaluate(
            "document.activeElement.closest('#confirm') !== null"), True,
            "the focus stayed outside the dialog")
        for answer in ("#quit-no", "Escape"):
            with self.subTest(answer=answer):
                if answer == "Escape":
                    self.page.click("#quit")
                    self.page.key_down("Escape")
                    self.page.key_up("Escape")
                else:
                    self.page.click(answer)
                self.page.wait(lambda: self.page.evaluate(
                    "document.getElementById('confirm').hidden"), "the question answered")
                self.assertEqual(self.page.evaluate("document.activeElement.id"), "quit")
