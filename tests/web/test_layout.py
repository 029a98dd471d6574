"""The page's layout on screens of every kind: the canvas at the largest
zoom at which every game pixel is a whole number of device pixels, refitted
when the window, the device-pixel ratio alone or the orientation changes,
with the controls under the canvas in portrait and beside it in landscape.
"""

from phone_rig import box, phone
from web_rig import WebCase

# A viewport (CSS pixels), its device-pixel ratio, and the zoom the canvas
# must take there: the largest whole zoom that the viewport's own size
# allows, where the rest of the page does not decide it (a zoom one more
# would not fit the viewport even with nothing else on the page).
VIEWPORTS = [
    (390, 844, 3, 1),      # a phone upright: 1,170 device pixels across, 1,200 needed for 2
    (844, 390, 3, 2),      # the same phone turned: 1,170 device pixels high, 1,200 needed for 3
    (360, 800, 2, 1),      # 720 across, 1,200 needed for 2
    (800, 360, 2, 1),      # 720 high, 800 needed for 2
    (768, 1024, 2, 2),     # a tablet upright: 1,536 across, 1,800 needed for 3
    (1280, 720, 2, 3),     # 1,440 high, 1,600 needed for 4
    (1280, 800, 1.25, 2),  # 1,000 high, 1,200 needed for 3
    (1920, 1200, 1.5, 4),  # 1,800 high, 2,000 needed for 5
    (1000, 900, 1, 1),
]


class Layout(WebCase):
    def fitted(self, ratio, zoom):
        """Waits for the canvas at zoom, a whole number of device pixels, and
        returns the boxes of the canvas and the controls, and the layout."""
        page = self.page

        def look():
            canvas = box(page, "#screen")
            whole = all(abs(side * ratio - game * zoom) < 0.05
                        for side, game in ((canvas[2], 600), (canvas[3], 400)))
            return whole and page.evaluate("document.getElementById('screen').dataset.zoom") == str(zoom) \
                and (canvas, box(page, "#controls"), page.evaluate("document.body.dataset.layout"))
        return page.wait(look, "the canvas at zoom %d in device pixels" % zoom, timeout=10)

    def check_controls(self, canvas, controls, layout, width, height):
        self.assertEqual(layout, "portrait" if height >= width else "landscape")
        cx, cy, cw, ch = canvas
        x, y, w, h = controls
        if layout == "portrait":
            self.assertGreaterEqual(y, cy + ch, "the controls stand under the canvas")
        else:
            self.assertGreaterEqual(x, cx + cw, "the controls stand beside the canvas")
        self.assertLessEqual(x + w, width, "the controls fit the viewport's width")
        self.assertLessEqual(cx + cw, width, "the canvas fits the viewport's width")

    def test_each_viewport_gets_the_largest_whole_zoom_and_controls_beside_or_under(self):
        for width, height, ratio, zoom in VIEWPORTS:
            with self.subTest(width=width, height=height, ratio=ratio):
                phone(self.page, width, height, ratio, mobile=ratio > 1.5, touch=ratio > 1.5)
                self.open()
                canvas, controls, layout = self.fitted(ratio, zoom)
                self.check_controls(canvas, controls, layout, width, height)

    def test_a_turn_of_the_phone_refits_the_page_without_a_reload(self):
        phone(self.page, 390, 844, 3)
        self.open()
        self.page.evaluate("window.dotwickTestMark = 1")
        for width, height, zoom in ((390, 844, 1), (844, 390, 2), (390, 844, 1)):
            with self.subTest(width=width, height=height):
                phone(self.page, width, height, 3)
                canvas, controls, layout = self.fitted(3, zoom)
                self.check_controls(canvas, controls, layout, width, height)
        self.assertEqual(self.page.evaluate("window.dotwickTestMark"), 1, "the page was reloaded")

    def test_full_screen_is_asked_for_the_game_and_its_controls(self):
        phone(self.page, 844, 390, 3)
        self.open()
        self.page.click("#full-screen")
        self.page.wait(lambda: self.page.evaluate(
            "document.fullscreenElement && document.fullscreenElement.id") == "app",
                       "the game and its controls in full screen")
        self.page.click("#full-screen")
        self.page.wait(lambda: self.page.evaluate("document.fullscreenElement === null"),
                       "full screen left")
