"""Demos on the page, in headless Chromium: a picked demo file plays exactly
(the golden demos of tests/demos, recorded on Linux, under Wine and on the
page itself); a game played on the page is offered as "Save this game", and
that download plays back exactly on the page; the speed beside the picker
divides a playback's sleeps, changed while it plays.

    python3 tests/web/test_demo.py --web build-web --record NAME [--seed N]

records the page's golden demo (tests/demos/NAME.dwd): tests/maps/last.txt
as all three maps, Left held through three levels, then F12 held into level 4;
with --seed, on the page at ?seed=N, tests/maps/corridor.txt as all three
maps, Left for 2 s, then Right held to the game's end.
"""

import base64
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)

import rig  # noqa: E402
import web_rig  # noqa: E402
from web_rig import WebCase  # noqa: E402

DEMOS = os.path.join(os.path.dirname(HERE), "demos")
GOLDEN = ("level1.dwd", "level4.dwd", "level14.dwd", "wine_level4.dwd", "web_level4.dwd",
          "v2_seeded_level1.dwd", "v2_paced_level4.dwd", "wine_v2_seeded_level1.dwd",
          "web_v2_seeded_level1.dwd")

# The bytes behind the page's "Save this game" link, base64, once it shows.
_SAVED = """(async () => {
  const link = document.getElementById('save-game');
  if (!link || link.hidden) return null;
  const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text);
})()"""


def saved_game(page):
    data = page.evaluate(_SAVED)
    return base64.b64decode(data) if data else None


def played_line(page):
    lines = [line for line in page.console_lines() if line.startswith("Demo demo.dwd: ")]
    return lines[-1] if lines else None


def same_maps(name):
    text = rig.fixture(name)
    return {n: text for n in web_rig.map_files()}


def record_level4(case, offered=saved_game):
    """Plays the level-4 game on the page; returns what offered(page) finds
    once the page offers the game (its saved demo's bytes)."""
    return play_level4(case.start(same_maps("last.txt")), offered)


def play_level4(page, offered=saved_game):
    """Plays the level-4 game from the attract screen of a page whose maps
    are last.txt's; returns what offered(page) finds once it is offered."""
    with page.held("Left"):
        page.wait_picture(rig.shows_maze, "the first level's start", 30)
        for _ in range(3):  # each level's three dots eaten, the next one starts
            wait_level_change(page)
    # Held, F12 ends the game in level 4's first frame.
    with page.held("F12"):
        return page.wait(lambda: offered(page), "the page to offer the game", 30)


def record_seeded_level1(case, seed):
    """Plays the corridor's game on the page with dealt draws; returns its
    saved demo's bytes."""
    corridor = rig.fixture("corridor.txt")
    case.open("?seed=%d" % seed)
    case.page.pick_maps({n: corridor for n in web_rig.map_files()}, case.scratch)
    case.page.click_canvas()
    page = case.page
    with page.held("Left"):
        page.wait_picture(rig.shows_maze, "the first level's start", 30)
    time.sleep(1.6)  # the level start's pause
    page.press("Left", hold=2.0)
    with page.held("Right"):
        return page.wait(lambda: saved_game(page), "the page to offer the game", 180)


def wait_level_change(page):
    """Waits for the level number in the status row to change."""
    area = (540, 0, 60, 10)
    before = page.capture().crop(*area)
    page.wait_picture(lambda s: s.crop(*area) != before, "the next level's number", 30)


class PickedDemo:
    """Mixed into a group of one golden demo, picked on the page: it plays
    exactly there. A group a demo, so that the demos play side by side."""
    demo = ""

    def test_plays_exactly_on_the_page(self):
        self.open()
        self.page.set_files("#demo", [os.path.join(DEMOS, self.demo)])
        line = self.page.wait(lambda: played_line(self.page), "the demo's last line", 120)
        self.assertTrue(line.endswith(", played exactly"), line)
        self.assertEqual(self.page.error_lines(), [])


# One group a golden demo: PickedDemo_level1, PickedDemo_level4, ...
for _name in GOLDEN:
    _group = "PickedDemo_" + os.path.splitext(_name)[0]
    globals()[_group] = type(_group, (PickedDemo, WebCase), {"demo": _name, "__module__": __name__})
del _name, _group


# Each sleep's length as the page's timers are asked for it, from here on.
_COUNT_SLEEPS = """(() => {
  const before = window.setTimeout;
  window.sleeps = [];
  window.setTimeout = function (callback, delay, ...rest) {
    window.sleeps.push(delay);
    return before(callback, delay, ...rest);
  };
})()"""

# The speed chosen as a player does, and where the sleeps stood then.
_CHOOSE = """(() => {
  const picker = document.getElementById('demo-speed');
  picker.value = '%s';
  window.chosenAt = window.sleeps.length;
  picker.dispatchEvent(new Event('change'));
})()"""


class Speed(WebCase):
    def test_the_speed_divides_the_sleeps_and_changes_while_a_demo_plays(self):
        self.open()
        self.page.evaluate(_COUNT_SLEEPS)
        self.page.set_files("#demo", [os.path.join(DEMOS, "level1.dwd")])  # level 1's 35 ms frames
        self.page.wait(lambda: self.page.evaluate("window.sleeps.filter(d => d === 35).length") >= 10,
                       "ten frames at x1", 60)
        self.page.evaluate(_CHOOSE % "8")
        line = self.page.wait(lambda: played_line(self.page), "the demo's last line", 120)
        self.assertTrue(line.endswith(", played exactly"), line)
        sleeps = self.page.evaluate("window.sleeps")
        at = self.page.evaluate("window.chosenAt")
        # A frame's 35 ms at x8 is (35 + 4) / 8 = 4 ms; a lost life's 1000, 125.
        self.assertNotIn(4, sleeps[:at])
        self.assertNotIn(35, sleeps[at:])
        self.assertGreater(sleeps[at:].count(4), 10)
        self.assertNotIn(1000, sleeps[at:])
        self.assertGreaterEqual(sleeps.count(1000) + sleeps.count(125), 2, "the demo's lost lives")


# Notes the size of every picked file the page reads a part of, before the
# page's own scripts run.
_READS = """(() => {
  window.dotwickReads = [];
  for (const name of ["arrayBuffer", "slice", "stream", "text"]) {
    const real = Blob.prototype[name];
    Blob.prototype[name] = function (...args) {
      if (this instanceof File) window.dotwickReads.push(this.size);
      return real.apply(this, args);
    };
  }
})()"""


class PickedDemoSize(WebCase):
    def test_a_demo_larger_than_the_game_reads_is_refused_unread_in_one_line(self):
        self.page.call("Page.enable")
        self.page.call("Page.addScriptToEvaluateOnNewDocument", source=_READS)
        self.open()
        self.page.wait(lambda: self.page.evaluate("lastRun !== null && lastRun.picturesShown > 0"),
                       "the module's first picture")
        most = self.page.evaluate("lastRun._demo_max_bytes()")
        self.assertEqual(most, 64 << 20)
        with open(os.path.join(DEMOS, "level1.dwd"), "rb") as f:
            golden = f.read()
        for size in (most + 1, 1 << 30):
            with self.subTest(size=size):
                path = os.path.join(self.scratch, "huge-%d.dwd" % size)
                with open(path, "wb") as f:
                    f.write(golden)
                os.truncate(path, size)  # sparse: a demo's start, then zeros
                pictures = self.page.evaluate("lastRun.picturesShown")
                self.page.set_files("#demo", [path])
                line = ("page: Demo huge-%d.dwd: too large for a demo (%d bytes; the game "
                        "reads at most %d)" % (size, size, most))
                self.page.wait_line(line)
                self.assertEqual(self.page.error_lines().count(line), 1)
                self.assertEqual([n for n in self.page.evaluate("dotwickReads") if n > most], [],
                                 "the page read the huge file")
                # the attract screen goes on in the same run
                self.page.wait(lambda: self.page.evaluate("lastRun.picturesShown") > pictures + 2,
                               "the attract screen to go on")
                self.assertEqual(self.page.state(), "running")
        self.page.set_files("#demo", [os.path.join(DEMOS, "level1.dwd")])
        line = self.page.wait(lambda: played_line(self.page), "the demo's last line", 120)
        self.assertTrue(line.endswith(", played exactly"), line)


class SavedGames(WebCase):
    def test_a_game_played_here_is_offered_and_plays_back_exactly(self):
        data = record_level4(self)
        self.assertTrue(data.startswith(b"DOTWDEMO"))
        path = os.path.join(self.scratch, "saved.dwd")
        with open(path, "wb") as f:
            f.write(data)
        self.page.set_files("#demo", [path])
        line = self.page.wait(lambda: played_line(self.page), "the saved game's last line", 120)
        self.assertTrue(line.endswith(", played exactly"), line)


def main():
    import argparse
    import unittest
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--seed", type=int)
    opt = parser.parse_args()
    web_rig.config["web"] = os.path.abspath(opt.web)
    rig.config["out"] = os.path.join(opt.web, "web-out")

    class Record(WebCase):
        def test_record(self):
            data = record_seeded_level1(self, opt.seed) if opt.seed is not None else record_level4(self)
            with open(os.path.join(DEMOS, opt.record + ".dwd"), "wb") as f:
                f.write(data)
            print("%s.dwd: %d bytes" % (opt.record, len(data)))

    result = unittest.TextTestRunner().run(unittest.defaultTestLoader.loadTestsFromTestCase(Record))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
