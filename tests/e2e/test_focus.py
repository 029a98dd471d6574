"""Keys released while the windowed program does not have the keyboard.

With no window manager the keyboard focus follows the pointer, and the game
window is told nothing when the pointer leaves it: a key pressed in the
window and released outside it never reached the game as released, so it
stayed down for ever (a held direction outranks Escape, which could then no
longer quit). The game must treat every key as released once the keyboard
has gone elsewhere.
"""

import unittest

import rig

OUTSIDE = (620, 450)  # on the 640 x 480 screen, beyond the 600 x 400 display
END_TIMEOUT = 10     # far above the frame or two a quit takes


def level_maps():
    """The player sealed in on its start cell: held directions move nothing."""
    text = rig.fixture("still.txt")
    return {name: text for name in rig.map_names()}


class FocusLoss(rig.XCase):
    def test_a_key_released_outside_the_window_is_released(self):
        for name in ("Right", "w"):
            with self.subTest(key=name):
                prog, display, game = self.start("dotwick", level_maps())
                start = self.level_start(game)
                rig.wait_for(lambda: rig.capture(self.x, game) != start, what="play to begin")
                rig.key_down(self.x, name)  # the pointer is over the window: it goes there
                self.x.run("xdotool", "mousemove", *map(str, OUTSIDE))
                rig.key_up(self.x, name)    # now to the root window, not to the game
                rig.pointer_over(self.x, display)
                with rig.held(self.x, "Escape"):
                    self.assertEqual(prog.wait(END_TIMEOUT), 0)
                self.assertEqual(prog.stdout().splitlines()[-1], "Closing GFX...done")


if __name__ == "__main__":
    unittest.main()
