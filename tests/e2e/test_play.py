"""Play in the real windowed program, on fixture maps that keep the checked
part free of chance: the ghosts are sealed in the corridors beyond their
gates, which hold power pellets (no dots), and the player cannot reach them.

Fixture maps (tests/maps/):
  row.txt     nine dots left of the start, then a wall
  route.txt   row 3 runs out of the left edge and in at the right; column 25
              branches up and down from it; the start has four dots on its right
  last.txt    three dots, all the player can reach
  still.txt   the player walled in on its start cell
  noway.txt   the cell beyond ghost 0's gate is closed on every side
  caught.txt  the player starts in the left ghost corridor
Each map but last.txt keeps one dot the player cannot reach, so the level
never ends by eating.
"""

import time
import unittest

import rig
from rig import capture, cell_area, dot_area, golden, is_black, STATUS_ROW

LEVEL_AREA = (0, 10, 600, 390)  # all of the window below the status row


def maps(first):
    """first as map00.txt; the level-start fixture as the later levels."""
    return {"map00.txt": rig.fixture(first), "map01.txt": rig.fixture("level.txt"),
            "map02.txt": rig.fixture("level.txt")}


def has_dot(shot, col, row):
    return not is_black(shot, dot_area(col, row))


def shows_level_fixture(shot):
    """The maze of level.txt below the status row: a level start from map01.txt."""
    return shot.crop(*LEVEL_AREA) == golden("level_start").crop(*LEVEL_AREA)


def life_icons(shot):
    """The number of spare-life icons in the status row, from x 80 on, each
    one tile wide."""
    icon = golden("level_start").crop(80, 0, 10, 10)
    n = 0
    while 80 + 10 * n < 570 and shot.crop(80 + 10 * n, 0, 10, 10) == icon:
        n += 1
    return n


def route_arrived(end, eaten):
    """A test for a capture at the end of a route: the player at end, the
    dots of eaten gone, the route's other dots still there."""
    kept = [cell for cell in ROUTE_DOTS if cell not in eaten]

    def arrived(shot):
        return (not is_black(shot, cell_area(*end))
                and all(is_black(shot, cell_area(*cell)) for cell in eaten if cell != end)
                and all(has_dot(shot, *cell) for cell in kept))
    return arrived


class Play(rig.XCase):
    def begin(self, first):
        """Starts the windowed program on the map and ends the attract
        screen; returns the program, its game window and the level start."""
        prog, _, game = self.start("dotwick", maps(first))
        return prog, game, self.level_start(game)

    def wait_play(self, game, level_start):
        """Waits for the first frames of play, which draw the actors."""
        return rig.wait_for(lambda: capture(self.x, game) != level_start, timeout=10,
                            what="play to begin")

    def check_status(self, shot, name):
        rig.check_golden(self, shot.crop(*STATUS_ROW), name)


class EatingARow(Play):
    def test_runs_left_eats_nine_dots_and_stops_at_the_wall(self):
        prog, game, start = self.begin("row.txt")
        for col in range(1, 10):
            self.assertTrue(has_dot(start, col, 3), col)

        def stopped(shot):
            return (all(is_black(shot, cell_area(col, 3)) for col in range(2, 11))
                    and not is_black(shot, cell_area(1, 3)))
        shot = rig.settle(self.x, game, stopped, STATUS_ROW)
        self.check_status(shot, "status_score_90")
        # it stays at the wall, and the dot it cannot reach is still there
        for _ in range(5):
            later = capture(self.x, game)
            self.assertTrue(stopped(later))
            self.assertEqual(later.crop(*STATUS_ROW), shot.crop(*STATUS_ROW))
        self.assertTrue(has_dot(later, 12, 5))


ROUTE_DOTS = ([(c, 3) for c in (0, 1, 2, 3, 5, 6, 7, 8)] + [(c, 3) for c in range(20, 30)]
              + [(25, r) for r in (1, 2, 4, 5, 6)])

# key held from the attract screen on: where the player ends, what it ate
ROUTES = {
    "left": ((20, 3), [(c, 3) for c in (0, 1, 2, 3)] + [(c, 3) for c in range(20, 30)]),
    "up": ((25, 1), [(c, 3) for c in (0, 1, 2, 3)] + [(c, 3) for c in range(25, 30)]
           + [(25, 2), (25, 1)]),
    "down": ((25, 6), [(c, 3) for c in (0, 1, 2, 3)] + [(c, 3) for c in range(25, 30)]
             + [(25, 4), (25, 5), (25, 6)]),
    "right": ((8, 3), [(c, 3) for c in (5, 6, 7, 8)]),
}
KEYS = [("Left", "left"), ("a", "left"), ("Up", "up"), ("w", "up"),
        ("Down", "down"), ("s", "down"), ("Right", "right"), ("d", "right"),
        # keys held together: the direction rows are tried left, up, down, right
        (("a", "Up"), "left"), (("Up", "s"), "up"), (("Down", "d"), "down")]


class HeldKeyRoutes(Play):
    e2e_seconds = 50
    def test_held_key_takes_the_player_along_its_route(self):
        for key, route in KEYS:
            with self.subTest(key=key):
                self.run_route(key, *ROUTES[route])

    def run_route(self, keys, end, eaten):
        prog, _, game = self.start("dotwick", maps("route.txt"))
        keys = (keys,) if isinstance(keys, str) else keys
        arrived = route_arrived(end, eaten)
        self.arm_hold()
        with rig.held(self.x, *keys):
            # the level start, shown once: the program held while the rig looks
            start = self.wait_shown_once(game, rig.shows_maze, timeout=15, what="the level start")
            self.assertTrue(all(has_dot(start, *cell) for cell in ROUTE_DOTS))
            shot = rig.settle(self.x, game, arrived, STATUS_ROW)
        self.check_status(shot, "status_score_%d" % (10 * len(eaten)))
        self.assertTrue(has_dot(shot, 12, 14))
        prog.end()


class Levels(Play):
    def test_last_dot_starts_level_two_from_map01_with_the_bonus(self):
        prog, _, game = self.start("dotwick", maps("last.txt"))
        self.level_start(game, arm_next=True)
        shot = self.wait_shown_once(game, shows_level_fixture, timeout=20,
                                    what="the level start of map01.txt",
                                    expected=golden("level_start"))
        # 3 dots and the bonus: 1030; two spare lives; level 2
        rig.check_golden(self, shot, "level2_start_1030")

    def test_f5_skips_a_level_without_the_bonus(self):
        prog, game, start = self.begin("still.txt")
        self.wait_play(game, start)
        self.arm_hold()
        rig.press(self.x, "F5", hold=0.2)
        shot = self.wait_shown_once(game, shows_level_fixture, timeout=20,
                                    what="the level start of map01.txt",
                                    expected=golden("level_start"))
        # no score, two spare lives, level 2
        rig.check_golden(self, shot, "level2_start_0")
        self.assertTrue(is_black(shot, (0, 0, 70, 10)))


class Lives(Play):
    hold_sleeps = True  # the opening, shown once, is held from the start
    def test_f6_adds_spare_life_icons(self):
        prog, game, start = self.begin("still.txt")
        self.assertEqual(life_icons(start), 2)
        self.wait_play(game, start)
        counts = []
        for _ in range(2):
            rig.press(self.x, "F6", hold=0.2)
            shot = rig.settle(self.x, game, lambda s: True, STATUS_ROW)
            n = life_icons(shot)
            # the icons run on without a gap, and nothing follows them
            self.assertTrue(is_black(shot, (80 + 10 * n, 0, 10, 10)))
            counts.append(n)
            # the score and the level number stay as they were
            self.assertTrue(is_black(shot, (0, 0, 70, 10)))
            self.assertEqual(shot.crop(570, 0, 30, 10), start.crop(570, 0, 30, 10))
        # A held key acts once a frame, so a hold of 200 ms adds a few lives.
        self.assertGreater(counts[0], 2)
        self.assertGreater(counts[1], counts[0])

    def test_waiting_in_a_ghost_corridor_loses_every_life(self):
        prog, _, game = self.start("dotwick", maps("caught.txt"))
        # the opening picture: the two labels and the player, no maze
        opening = self.sleep_hold.wait_picture(
            self.x, game, lambda s: not rig.shows_maze(s) and not is_black(s, (90, 0, 20, 20)),
            what="the opening picture")
        seen = [life_icons(self.level_start(game, arm_next=True))]

        # every long sleep's picture held in turn: the lost lives' pauses,
        # the restarts, then the opening again
        def attract_again(shot):
            if rig.shows_maze(shot):
                n = life_icons(shot)
                if seen[-1] != n:
                    seen.append(n)
                return False
            return shot == opening
        self.sleep_hold.wait_picture(self.x, game, attract_again, timeout=90,
                                     what="the attract screen after the last life",
                                     expected=opening)
        self.assertEqual(seen[0], 2)
        self.assertEqual(seen, sorted(seen, reverse=True), "lives only go down")
        self.assertTrue(prog.running())
        with rig.held(self.x, "Escape"):
            self.assertEqual(prog.wait(20), 0)


class Endings(Play):
    def test_quit_keys_in_play_end_cleanly(self):
        for key in ("Escape", "o"):
            with self.subTest(key=key):
                prog, game, start = self.begin("still.txt")
                self.wait_play(game, start)
                rig.press(self.x, key, hold=0.2)
                self.assertEqual(prog.wait(10), 0)
                self.assertEqual(prog.stdout().splitlines()[-1], "Closing GFX...done")
                self.assertEqual(prog.stderr(), "")

    def test_keys_held_together_give_the_first_action_of_the_table(self):
        prog, game, start = self.begin("still.txt")
        self.wait_play(game, start)
        # An arrow comes before quit: with Left and Escape down the game goes on.
        with rig.held(self.x, "Left"):
            with rig.held(self.x, "Escape"):
                time.sleep(1.0)
                self.assertTrue(prog.running())
        # Skipping a level comes before ending the game: with F5 and F12 down,
        # levels are skipped and the attract screen never comes.
        with rig.held(self.x, "F5"):
            time.sleep(0.3)
            with rig.held(self.x, "F12"):
                time.sleep(2.0)
        time.sleep(2.0)
        self.assertTrue(rig.shows_maze(capture(self.x, game)))
        rig.press(self.x, "Escape", hold=0.2)
        self.assertEqual(prog.wait(10), 0)

    def test_ghost_with_no_way_to_go_ends_the_program(self):
        prog, _, game = self.start("dotwick", maps("noway.txt"))
        rig.hold_until(self.x, game, "Left", rig.shows_maze)
        self.assertEqual(prog.wait(20), 0)
        lines = prog.stdout().splitlines()
        self.assertEqual(lines[-2:], ["No way to go error", "Closing GFX...done"])
        self.assertEqual(prog.stderr(), "")


if __name__ == "__main__":
    unittest.main()
