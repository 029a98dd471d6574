"""Paused when the player leaves: a hidden page (another app, another tab,
the screen locked) pauses play in the middle of a level, no frame of play
runs while it stays hidden, and play goes on only at the player's word;
the setting "Pause when the page is hidden" turns it off. These cases run
the module built with Emscripten's assertions (checked/), where a sleep
unwound wrongly by the size flags would fail loudly as the game pauses and
goes on.

The page's visibility is set by a stand-in for document.hidden and its
event, the page's only source of it.
"""

import test_play
from test_web import in_play
from web_rig import WebCase

# document.hidden and visibilityState as the case sets them, and the event.
_VISIBILITY = """(() => {
  let hidden = false;
  Object.defineProperty(Document.prototype, "hidden", {get: () => hidden, configurable: true});
  Object.defineProperty(Document.prototype, "visibilityState",
                        {get: () => (hidden ? "hidden" : "visible"), configurable: true});
  window.dotwickTestHide = value => {
    hidden = value;
    document.dispatchEvent(new Event("visibilitychange"));
  };
})()"""

LOOKS = "(lastRun.actionLooks || 0)"
PICTURES = "(lastRun.picturesShown || 0)"


class Hidden(WebCase):
    checked = True

    def play(self):
        """A level of row.txt in play, with the visibility stand-in."""
        page = self.start(test_play.maps("row.txt"))
        page.evaluate(_VISIBILITY)
        start = self.level_start()
        page.wait_picture(in_play(start), "play to begin")
        return page

    def hide(self, hidden):
        self.page.evaluate("dotwickTestHide(%s)" % ("true" if hidden else "false"))

    def looks_go_by(self, n):
        """Waits until the game has looked at the keys n more times."""
        since = self.page.evaluate(LOOKS)
        self.page.wait(lambda: self.page.evaluate(LOOKS) >= since + n,
                       "%d more looks at the keys" % n)

    def paused(self):
        return self.page.evaluate("document.body.dataset.paused") == "yes"

    def test_a_hidden_page_pauses_and_play_goes_on_at_the_players_word(self):
        page = self.play()
        before = page.evaluate(PICTURES)
        self.hide(True)
        page.wait(self.paused, "the pause when hidden")
        held = page.evaluate(PICTURES)
        self.assertLessEqual(held - before, 1, "frames of play ran while hidden")
        shot = page.capture()
        self.looks_go_by(20)
        self.assertEqual(page.evaluate(PICTURES), held, "a frame of play ran while hidden")
        self.hide(False)
        self.looks_go_by(20)
        self.assertTrue(self.paused(), "play went on without the player")
        self.assertEqual(page.evaluate(PICTURES), held)
        self.assertEqual(page.capture(), shot)
        page.press("p")
        page.wait(lambda: not self.paused(), "play to go on at P")
        page.wait_picture(lambda s: s != shot, "the next frame of play")
        self.assertEqual(page.error_lines(), [])

    def test_the_setting_turns_it_off(self):
        self.open()
        self.page.evaluate("document.getElementById('pause-hidden').click()")
        self.assertEqual(self.page.evaluate("localStorage.getItem('dotwick:dotwick.conf')"),
                         "autopause = no\n")
        page = self.play()
        self.assertFalse(page.evaluate("document.getElementById('pause-hidden').checked"))
        self.hide(True)
        since = page.evaluate(PICTURES)
        page.wait(lambda: page.evaluate(PICTURES) >= since + 20, "20 frames of play while hidden")
        self.assertFalse(self.paused())
        self.assertEqual(page.error_lines(), [])
