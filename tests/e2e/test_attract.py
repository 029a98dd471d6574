"""The attract screen of the real programs: its opening picture, every
picture of its animation, the keys that end it, and the scores it shows
after games.

What the screen ought to show is composed by attract_rig from the game's
own images. Fixture maps (tests/maps/), each with the ghosts sealed
beyond their gates and one dot the player cannot reach:
  attract_four.txt    four dots left of the start, then a wall: 40 points
  attract_nine.txt    nine dots left of the start: 90 points
  attract_caught.txt  the player starts at the ghost house's left exit with
                      eleven dots ahead (110 points); the ghosts come out
                      behind it and catch it at the end of the row
"""

import os
import unittest

import attract_rig
import rig
from attract_rig import mono_of, opening

DIGIT_ROW = (0, 20, 600, 10)  # where the attract scores stand


same_maps = rig.level_maps  # the fixture as every level's map
golden = rig.golden


class Attract(rig.XCase):
    # the opening and the level start are shown once: the program is held
    # while the rig looks at them
    hold_sleeps = True

    def wait_opening(self, game, high=0, score=0, timeout=20):
        return attract_rig.wait_mono(self.x, game, opening(high, score), timeout,
                                     hold=self.sleep_hold)

    def press_in_animation(self, game, key, high=0, score=0, starts=True):
        """Presses key once the opening picture, which has no poll after it
        and which the case has waited for, has given way to the animation; a
        level that it starts is held at its start (wait_level_start). A key
        that starts a game is held until the program reaches that start, so
        that a loaded machine cannot let a short press go by between two
        polls; one that starts none (starts=False), or one pressed where
        there is no hold (under Wine), for 200 ms."""
        first = opening(high, score)
        rig.wait_for(lambda: mono_of(rig.capture(self.x, game)) != first, timeout=5,
                     what="the animation")
        self.arm_hold()
        if not (starts and self.sleep_hold):
            rig.press(self.x, key, hold=0.2)
            return
        with rig.held(self.x, key):
            rig.wait_for(self.sleep_hold.holding, timeout=20,
                         what="the program to reach a long sleep with %s held" % key, x=self.x)

    def wait_level_start(self, game, test=rig.shows_maze, timeout=10, expected=None):
        """The picture of the level start's pause, which is shown once; the
        program goes on."""
        return self.wait_shown_once(game, test, timeout, what="the level start",
                                    expected=expected)


class Opening(Attract):
    def test_opening_picture(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog, _, game = self.start(which, same_maps("attract_four.txt"))
                shot = self.wait_opening(game)
                rig.check_golden(self, shot, "attract_opening")
                self.assertTrue(rig.is_black(shot, DIGIT_ROW), "no digits before the first game")
                prog.end()


class Animation(Attract):
    e2e_seconds = 20
    def test_every_captured_picture_is_one_of_the_animation(self):
        cycle = attract_rig.attract_cycle()
        where = {}
        for index, (label, mono) in enumerate(cycle):
            where.setdefault(mono, []).append(index)
        blank = cycle[-1][1]
        # each picture and the one after it; the cycle goes on from run 1
        steps = [(cycle[i][1], cycle[i + 1 if i + 1 < len(cycle) else 1][1])
                 for i in range(len(cycle))]
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog, _, game = self.start(which, same_maps("attract_four.txt"))
                self.wait_opening(game)
                # the opening second, one whole cycle and the start of the next
                shots, taken = attract_rig.captures_for(self.x, game, 9.0)
                self.assertTrue(prog.running())
                order = []
                for shot in shots:
                    mono = mono_of(shot)
                    if mono is not None and mono not in where and any(
                            attract_rig.torn_between(mono, a, b) for a, b in steps):
                        continue  # taken in the middle of a flush
                    if mono not in where:
                        saved = rig.save_failure("attract_stray_" + which, shot)
                        self.fail("a picture that the animation never shows: %s" % saved)
                    if mono != blank:
                        order.append(where[mono][0])
                seen = set(order)
                runs = sum(1 for i in seen if cycle[i][0].startswith("run"))
                chases = sum(1 for i in seen if cycle[i][0].startswith("chase"))
                # An idle machine sees nearly every frame of the run and the
                # chase; one loaded by a parallel build far fewer, so just a
                # few of each phase are asked for.
                self.assertGreaterEqual(runs, 3, (runs, taken))
                self.assertGreaterEqual(chases, 3, (chases, taken))
                self.assertIn(blank, {mono_of(s) for s in shots})
                # shown in order: the opening, the run, the chase, then the
                # run again from its start
                self.assertEqual(order[0], 0)
                restart = [n for n in range(1, len(order)) if order[n] < order[n - 1]]
                self.assertLessEqual(len(restart), 1, [cycle[i][0] for i in order])
                if restart:
                    self.assertTrue(cycle[order[restart[0]]][0].startswith("run"))
                prog.end()


class Keys(Attract):
    e2e_seconds = 20
    # key held on the attract screen until the level start; none of them acts in the game
    KEYS = ["Escape", "Left", "s", "F5", "F12", "F6"]

    def test_each_mapped_key_starts_a_game_at_level_one(self):
        level_start = golden("level_start")
        for key in self.KEYS:
            with self.subTest(key=key):
                prog, _, game = self.start("dotwick", same_maps("level.txt"))
                self.wait_opening(game)
                self.press_in_animation(game, key)
                shot = self.wait_level_start(game, lambda s: s == level_start,
                                             expected=level_start)
                self.assertEqual(shot, level_start)
                # play follows: the actors appear and the program runs on
                rig.wait_for(lambda: (lambda s: rig.shows_maze(s) and s != level_start)(
                    rig.capture(self.x, game)), timeout=10, what="play after " + key)
                self.assertTrue(prog.running())
                prog.end()

    def test_unmapped_key_is_not_seen(self):
        prog, _, game = self.start("dotwick", same_maps("level.txt"))
        self.wait_opening(game)
        self.press_in_animation(game, "Return", starts=False)
        rig.press(self.x, "x", hold=0.3)
        shots, _ = attract_rig.captures_for(self.x, game, 1.5)
        self.assertTrue(shots)
        self.assertFalse(any(rig.shows_maze(s) for s in shots), "a level started")


class Scores(Attract):
    # map00.txt of each game, its score, and the best score after it
    GAMES = [("attract_four.txt", 40, 40), ("attract_nine.txt", 90, 90),
             ("attract_four.txt", 40, 90)]

    def test_scores_after_games_ended_with_f12(self):
        prog, _, game = self.start("dotwick", same_maps("attract_four.txt"))
        self.wait_opening(game)
        high, last = 0, 0
        for name, score, best in self.GAMES:
            with open(os.path.join(prog.workdir, "map00.txt"), "w") as f:
                f.write(rig.fixture(name))
            self.press_in_animation(game, "Left", high, last)
            self.wait_level_start(game)
            rig.settle(self.x, game,
                       lambda s: attract_rig.status_shows(s, score, 3, 1), rig.STATUS_ROW)
            self.arm_hold()  # the opening after the game, shown once
            rig.press(self.x, "F12", hold=0.2)
            shot = self.wait_opening(game, best, score)
            self.assertFalse(rig.is_black(shot, DIGIT_ROW))
            high, last = best, score
        self.assertTrue(prog.running())


class LastLife(Attract):
    e2e_seconds = 30
    def test_attract_screen_returns_after_the_last_life(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog, _, game = self.start(which, same_maps("attract_caught.txt"))
                self.wait_opening(game)
                self.press_in_animation(game, "Left")
                self.wait_level_start(game)
                # no key from here on: three times caught, then the scores
                self.wait_opening(game, 110, 110, timeout=90)
                self.assertTrue(prog.running())
                with rig.held(self.x, "Escape"):
                    self.assertEqual(prog.wait(20), 0)
                self.assertEqual(prog.stderr(), "")


if __name__ == "__main__":
    unittest.main()
