"""A bounded soak of the windowed program on the shipped maps: games driven
at the fastest pace by random held keys, ended with F12 and started again.

Each game holds F5 from the attract screen on until the status row shows
level 13 (frame sleep 0 ms), then plays random keys for PLAY_SECONDS and
ends with F12. Throughout, the program must stay alive and its picture keep
changing; its resident memory at the end of the last game may exceed that
at the start of the first game's fast play by RSS_SLACK_KIB at most; and
Escape must end it with status 0, "Closing GFX...done" last on stdout and
nothing on stderr (no outstanding blocks).

The key sequence comes from a seeded generator; the seed is printed and
written with every key to soak.log in the output directory. Set
DOTWICK_SOAK_SEED to replay a run.
"""

import contextlib
import os
import random
import time
import unittest

import attract_rig
import rig

GAMES = 2
PLAY_SECONDS = 40
FAST_LEVEL = 13       # the first level whose frame sleep is 0 ms
RSS_SLACK_KIB = 512   # allowed growth of VmRSS over the soak
STILL_LIMIT = 5.0     # the longest pause of the game is 1.5 s; a hang is far longer

DIRECTIONS = ["Left", "Right", "Up", "Down", "a", "d", "w", "s"]


class Soak(rig.XCase):
    def setUp(self):
        super().setUp()
        seed = os.environ.get("DOTWICK_SOAK_SEED")
        self.seed = int(seed) if seed else int(time.time() * 1000) % 1000000007
        self.random = random.Random(self.seed)
        os.makedirs(rig.config["out"], exist_ok=True)
        self.log = open(os.path.join(rig.config["out"], "soak.log"), "w")
        self.addCleanup(self.log.close)
        self.note("seed %d" % self.seed)
        print("\nsoak seed %d (DOTWICK_SOAK_SEED replays it)" % self.seed)
        self.last_shot = None
        self.last_change = time.monotonic()

    def note(self, text):
        self.log.write("%8.3f %s\n" % (time.monotonic(), text))
        self.log.flush()

    def alive(self):
        """The program runs, and its picture changed within STILL_LIMIT."""
        self.assertTrue(self.prog.running(), "the program ended (seed %d)" % self.seed)
        shot = rig.capture(self.x, self.game)
        now = time.monotonic()
        if shot != self.last_shot:
            self.last_shot = shot
            self.last_change = now
        still = now - self.last_change
        if still > STILL_LIMIT:
            saved = rig.save_failure("soak_still", shot)
            self.fail("the picture held still for %.1f s (seed %d, %s)" % (still, self.seed, saved))
        return shot

    def hold(self, keys, seconds):
        self.note("hold %s %.2f" % ("+".join(keys) or "nothing", seconds))
        with rig.held(self.x, *keys) if keys else contextlib.nullcontext():
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                self.alive()
                time.sleep(0.05)

    def to_fast_level(self):
        """Holds F5 from the attract screen until level 13 starts."""
        self.note("F5 up to level %d" % FAST_LEVEL)
        with rig.held(self.x, "F5"):
            deadline = time.monotonic() + 60
            while True:
                shot = self.alive()
                if rig.shows_maze(shot) and attract_rig.level_number_is(shot, FAST_LEVEL):
                    self.note("level %d" % FAST_LEVEL)
                    break
                self.assertLess(time.monotonic(), deadline, "level %d never came" % FAST_LEVEL)
                time.sleep(0.02)

    def play_randomly(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            roll = self.random.random()
            if roll < 0.08:
                keys = ["F6"]               # a few more lives keep the game going
            elif roll < 0.11:
                keys = ["F5"]               # a level start at full pace
            elif roll < 0.25:
                keys = self.random.sample(DIRECTIONS, 2)
            else:
                keys = [self.random.choice(DIRECTIONS)]
            self.hold(keys, self.random.uniform(0.05, 0.5))
            if self.random.random() < 0.3:
                self.hold([], self.random.uniform(0.05, 0.3))

    def end_game(self):
        """F12 until the attract screen shows (F12 on the attract screen
        would start a game, so each press is followed by a look)."""
        for _ in range(3):
            self.hold(["F12"], 0.2)
            try:
                rig.wait_stable(self.x, self.game, lambda s: not rig.shows_maze(s), timeout=5)
                return
            except TimeoutError:
                pass
        self.fail("F12 did not bring back the attract screen (seed %d)" % self.seed)

    def test_soak(self):
        self.prog, _, self.game = self.start("dotwick", rig.shipped_maps())
        rss_start = None
        for number in range(GAMES):
            self.note("game %d" % (number + 1))
            self.to_fast_level()
            if rss_start is None:
                rss_start = attract_rig.vm_rss_kib(self.prog.pid)
                self.note("VmRSS %d KiB at the start of fast play" % rss_start)
            self.play_randomly(PLAY_SECONDS)
            rss_end = attract_rig.vm_rss_kib(self.prog.pid)
            self.note("VmRSS %d KiB at the end of game %d" % (rss_end, number + 1))
            self.end_game()
        print("VmRSS %d KiB at the start, %d KiB at the end" % (rss_start, rss_end))
        self.assertLessEqual(rss_end - rss_start, RSS_SLACK_KIB,
                             "resident memory grew (seed %d)" % self.seed)
        self.note("Escape")
        with rig.held(self.x, "Escape"):
            status = self.prog.wait(20)
        self.assertEqual(status, 0)
        self.assertEqual(self.prog.stdout().splitlines()[-1], "Closing GFX...done")
        self.assertEqual(self.prog.stderr(), "")


if __name__ == "__main__":
    unittest.main()
