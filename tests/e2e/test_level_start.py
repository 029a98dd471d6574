"""The first picture after the attract screen: the maze of map00.txt and the
status row (no score digits, two spare-life icons, level 1), without actors,
pixel for pixel the same in both programs' game windows."""

import unittest

import rig

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


level_maps = rig.level_maps  # level.txt as every level's map


class LevelStart(rig.XCase):
    hold_sleeps = True  # the level start is shown once: held while the rig looks

    def test_level_start_picture(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog, _, game = self.start(which, level_maps())
                shot = self.level_start(game)
                rig.check_golden(self, shot, "level_start")
                prog.end()

    def test_level_start_shows_only_black_and_white(self):
        prog, _, game = self.start("dotwick_con", level_maps())
        shot = self.level_start(game)
        self.assertEqual(shot.colours(), {bytes(BLACK), bytes(WHITE)})
        # No actor is drawn yet: the player's start cell (13, 8) is empty, and
        # so is the gate cell (15, 10) in the middle of the walled ghost house.
        for left, top in ((260, 160), (300, 200)):
            self.assertEqual(shot.crop(left, top, 20, 20).colours(), {bytes(BLACK)}, (left, top))


if __name__ == "__main__":
    unittest.main()
