"""What the page keeps: the game starts with its scores kept in the page's
storage, so TOP shows the best after a reload; "Forget my scores" clears
them; the pace chosen on the page reaches the game through the settings
file the page keeps. Fixture maps as in test_web (tests/e2e/maps/):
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
        self.assertIsNone(page.evaluate("localStorage.getItem(%r)" % STORE_KEY))
        self.assertEqual(page.evaluate("document.getElementById('kept').textContent"),
                         "Your scores are forgotten.")
        self.open()
        want = attract_rig.opening(0, 0)
        page.wait_picture(lambda s: attract_rig.mono_of(s) == want, "the opening with no TOP")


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


if __name__ == "__main__":
    unittest.main()
