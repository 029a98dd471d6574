"""XCase: a unittest case with its own X server."""

import os
import unittest

from . import waits
from .config import config
from .keys import pointer_over
from .playfield import DISPLAY_SIZE, GAME_ORIGIN, GAME_SIZE, shows_maze
from .process import launch, sanitizer_report
from .waits import hold_until, wait_stable
from .windows import Window, find_window
from .xserver import start_x


class XCase(unittest.TestCase):
    """A test case with its own X server, stopped after the test however it
    ends; the server's screen is the console program's 640 x 480."""

    screen = (640, 480)

    def setUp(self):
        waits.current_name = self.id()
        self.x = start_x(*self.screen)
        self.addCleanup(self.x.stop)

    def launch(self, path, maps=None, with_display=True, **kw):
        prog = launch(path, self.x if with_display else None, maps=maps, **kw)
        self.addCleanup(self._end_and_judge, prog)
        return prog

    def _end_and_judge(self, prog):
        """Ends the program and removes its directory; in a sanitized build,
        first fails the case on any sanitizer report in its stderr."""
        prog.end()
        report = sanitizer_report(prog.stderr()) if config["sanitized"] else None
        prog.cleanup()
        if report:
            self.fail("a sanitizer reported on %s:\n%s" % (os.path.basename(prog.path), report))

    def program(self, which):
        path = config[which]
        if not path or not os.path.exists(path):
            self.fail("no %s program at %r" % (which, path))
        return path

    def start(self, which, maps, prefix=(), timeout=10, env=None):
        """Starts "dotwick" or "dotwick_con" on the maps, waits for its
        display and puts the pointer over it. Returns the program, the
        display's window and the game window's area on the screen."""
        prog = self.launch(self.program(which), maps, prefix=prefix, env=env)
        display = find_window(self.x, *DISPLAY_SIZE[which], timeout=timeout)
        pointer_over(self.x, display)
        ox, oy = GAME_ORIGIN[which]
        game = Window(display.id, display.x + ox, display.y + oy, GAME_SIZE[0], GAME_SIZE[1],
                      display.name)
        return prog, display, game

    def level_start(self, game, key="Left", timeout=15):
        """Ends the attract screen by holding key until a maze shows, then
        returns the level-start picture (maze and status row, no actors)."""
        hold_until(self.x, game, key, shows_maze, timeout)
        return wait_stable(self.x, game, shows_maze, timeout=timeout, what="the level start")
