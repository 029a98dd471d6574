"""What the page keeps: the game starts with its scores kept in the page's
storage, so TOP shows the best after a reload; "Forget my scores" clears
them; the pace and the keys chosen on the page reach the game through the
settings file the page keeps, and the zoom chosen stays. Fixture maps as in test_web (tests/maps/):
attract_four.txt gives 40 points when Left is held.
"""

import unittest

import attract_rig
from test_web import same_maps
from web_rig import WebCase

STORE_KEY = "dotwick:scores.txt"


class KeptTop(WebCase):
    def play_forty(self):
        """A game of 40 points ended with F12, from a fresh page."""
        page = self.start(same_maps("attract_four.txt"))
        self.level_start()
        page.wait_picture(lambda s: attract_rig.status_shows(s, 40, 3, 1), "40 points")
        page.press("F12", hold=0.2)
        want = attract_rig.opening(40, 40)
        page.wait_picture(lambda s: attract_rig.mono_of(s) == want, "the opening with 40 and 40")
        return page

    def test_top_comes_back_after_a_reload(self):
        page = self.play_forty()
        kept = page.evaluate("localStorage.getItem(%r)" % STORE_KEY)
        self.assertTrue(kept.startswith("dotwick-scores 1\n"), kept)
        self.assertRegex(kept, r"\nbest 40\ngame 40 1 \d{4}-\d\d-\d\d\n")
        # a reload: a fresh module, the best shown from the first picture
        self.open()
        want = attract_rig.opening(40, 0)
        page.wait_picture(lambda s: attract_rig.mono_of(s) == want, "the opening with TOP 40")
        self.assertEqual(page.error_lines(), [])

    def test_forget_my_scores_clears_them(self):
        page = self.play_forty()
        page.click("#forget")
        page.wait(lambda: page.evaluate("document.getElementById('kept').textContent") ==
                  "Your scores are forgotten.", "the page to say the scores are forgotten")
        self.assertIsNone(page.evaluate("localStorage.getItem(%r)" % STORE_KEY))
        self.open()
        want = attract_rig.opening(0, 0)
        page.wait_picture(lambda s: attract_rig.mono_of(s) == want, "the opening with no TOP")


class TwoTabs(WebCase):
    """Two tabs of the page, both open before either plays, end games in
    turn: every game is kept, and scores forgotten in one stay forgotten
    in the other. With the module built with assertions (the game waits for
    the store's lock as it sleeps)."""

    checked = True

    def setUp(self):
        super().setUp()
        self.tabs = [self.page, self.browser.new_page()]
        self.addCleanup(self.tabs[1].close)
        maps = same_maps("attract_four.txt")
        for tab in self.tabs:
            self.page = tab
            self.start(maps)

    def kept_games(self):
        kept = self.page.evaluate("localStorage.getItem(%r)" % STORE_KEY) or ""
        return [line for line in kept.splitlines() if line.startswith("game ")]

    def game_of_forty(self, tab, kept_after):
        """A game of 40 points in tab, ended with F12, once the store holds kept_after games."""
        self.page = tab
        tab.call("Page.bringToFront")
        # The tab's own focus comes after bringToFront answers: a blur of the
        # canvas that came later would let the held key go.
        tab.wait(lambda: tab.evaluate("document.visibilityState === 'visible' && document.hasFocus()"),
                 "the tab in front, with the focus")
        tab.click_canvas()
        self.level_start()
        tab.wait_picture(lambda s: attract_rig.status_shows(s, 40, 3, 1), "40 points")
        tab.press("F12", hold=0.2)
        want = attract_rig.opening(40, 40)
        tab.wait_picture(lambda s: attract_rig.mono_of(s) == want, "the opening with 40 and 40")
        tab.wait(lambda: len(self.kept_games()) >= kept_after, "%d games kept" % kept_after)
        self.assertEqual(len(self.kept_games()), kept_after, self.kept_games())

    def test_games_ended_in_turn_in_two_tabs_are_all_kept(self):
        first, second = self.tabs
        for n, tab in enumerate((first, second, first, second), 1):
            with self.subTest(game=n):
                self.game_of_forty(tab, n)
        self.assertEqual(self.page.error_lines(), [])

    def test_scores_forgotten_in_one_tab_stay_forgotten_in_the_other(self):
        first, second = self.tabs
        self.game_of_forty(first, 1)
        self.game_of_forty(second, 2)
        self.page = first
        first.call("Page.bringToFront")
        first.click("#forget")
        first.wait(lambda: first.evaluate("document.getElementById('kept').textContent") ==
                   "Your scores are forgotten.", "the page to say the scores are forgotten")
        self.assertEqual(self.kept_games(), [])
        self.game_of_forty(second, 1)


class KeptPace(WebCase):
    def test_the_pace_chosen_is_kept_and_named_in_the_title(self):
        self.open()
        self.page.evaluate("(() => { const p = document.getElementById('pace');"
                           " p.value = '50'; p.dispatchEvent(new Event('change')); })()")
        self.assertEqual(self.page.evaluate("localStorage.getItem('dotwick:dotwick.conf')"),
                         "pace = 50\n")
        self.open()
        self.page.wait(lambda: self.page.evaluate("document.title") ==
                       "Dotwick... Gulpo for Zorbs! (pace 50%)", "the title with the pace")
        self.assertEqual(self.page.evaluate("document.getElementById('pace').value"), "50")
        self.assertEqual(self.page.error_lines(), [])


def choose(page, select, value):
    """Picks value in the page's select control, as a player would."""
    page.evaluate("(() => { const c = document.getElementById(%r); c.value = %r;"
                  " c.dispatchEvent(new Event('change')); })()" % (select, value))


class KeptKeysAndZoom(WebCase):
    def test_the_azerty_set_is_kept_and_q_plays(self):
        self.open()
        choose(self.page, "keys", "azerty")
        self.assertEqual(self.page.evaluate("localStorage.getItem('dotwick:dotwick.conf')"),
                         "up = Z UP\nleft = Q LEFT\ndown = S DOWN\nright = D RIGHT\n")
        # Q is no key of the game's own set: after the reload it starts a game
        page = self.start()
        self.assertEqual(page.evaluate("document.getElementById('keys').value"), "azerty")
        self.level_start(key="q")
        self.assertEqual(page.error_lines(), [])

    def test_the_zoom_chosen_is_kept(self):
        self.open()
        fitted = self.page.evaluate("document.getElementById('screen').dataset.zoom")
        self.assertEqual(fitted, "1", "the window fits zoom 1 alone")
        choose(self.page, "zoom", "2")
        self.open()
        self.assertEqual(self.page.evaluate("document.getElementById('screen').dataset.zoom"), "2")
        self.assertEqual(self.page.evaluate("document.getElementById('zoom').value"), "2")


if __name__ == "__main__":
    unittest.main()
