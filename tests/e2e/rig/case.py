"""XCase: a unittest case with its own X server."""

import os
import unittest

from . import waits
from .config import config
from .hold import Hold
from .keys import held, pointer_over
from .playfield import DISPLAY_SIZE, GAME_ORIGIN, GAME_SIZE, shows_maze
from .process import launch, sanitizer_report
from .waits import hold_until, wait_for, wait_stable
from .windows import Window, find_window
from .xserver import capture, start_x


def _drawn(shot):
    """True when a capture holds white or teal: the program has drawn."""
    rgb = shot.rgb
    return b"\xff\xff\xff" in rgb or b"\x00\x80\x80" in rgb


class XCase(unittest.TestCase):
    """A test case with its own X server, stopped after the test however it
    ends; the server's screen is the console program's 640 x 480."""

    screen = (640, 480)
    # The Linux programs that start() starts run with the hold library
    # preloaded (rig/hold.py): held at the start of a long sleep when the
    # case asks for it (level_start does). True: their first long sleep
    # (the attract screen's opening) is held at once, so every case of the
    # class must wait through it (level_start, attract_rig.wait_mono).
    hold_sleeps = False
    sleep_hold = None  # the Hold of the program start() started last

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

    def start(self, which, maps, prefix=(), timeout=10, env=None, args=()):
        """Starts "dotwick" or "dotwick_con" on the maps, with args on its
        command line, waits for its display and puts the pointer over it.
        Returns the program, the display's window and the game window's
        area on the screen."""
        hold = None
        if config["tree"] == "linux" and not prefix:  # not under Wine or valgrind
            hold = Hold(asked=self.hold_sleeps)
            self.addCleanup(hold.close)
            env = hold.env(env)
        prog = self.launch(self.program(which), maps, prefix=prefix, env=env, args=args)
        prog.hold = self.sleep_hold = hold
        display = find_window(self.x, *DISPLAY_SIZE[which], timeout=timeout)
        pointer_over(self.x, display)
        # Keys go to the program only once it has set itself up: a key
        # pressed while its window is still being made can be lost to it
        # (with the machine loaded, keys held from here on were seen by
        # the game only when auto-repeat sent them again). Its first
        # picture, white on black or the console's teal, comes after that.
        wait_for(lambda: _drawn(capture(self.x, display)), timeout, step=0.02,
                 what="%s's first picture" % which, x=self.x)
        pointer_over(self.x, display)
        ox, oy = GAME_ORIGIN[which]
        game = Window(display.id, display.x + ox, display.y + oy, GAME_SIZE[0], GAME_SIZE[1],
                      display.name)
        return prog, display, game

    def arm_hold(self):
        """Asks the program's hold for a hold at its next long sleep;
        nothing where it has none (under Wine)."""
        if self.sleep_hold:
            self.sleep_hold.arm()

    def wait_shown_once(self, game, test, timeout=20, what="a picture shown once",
                        expected=None):
        """Waits for a picture that the game shows once, at the start of a
        long sleep (a level start), and returns it: with the hold, the
        picture of a long sleep that passes test, the program held while the
        rig looks; without one (under Wine), a capture that passes test and
        holds still."""
        if self.sleep_hold:
            return self.sleep_hold.wait_picture(self.x, game, test, timeout, what=what,
                                                expected=expected)
        return wait_stable(self.x, game, test, timeout=timeout, what=what, expected=expected)

    def level_start(self, game, key="Left", timeout=15, arm_next=False):
        """Ends the attract screen by holding key until a maze shows, then
        returns the level-start picture (maze and status row, no actors):
        with the hold, the picture of the level start's pause, the program
        held while the rig looks and the key let go. arm_next asks for a
        hold at the next long sleep too (self.sleep_hold.wait_picture finds it)."""
        if self.sleep_hold:
            with held(self.x, key):
                shot = self.sleep_hold.wait_picture(self.x, game, shows_maze, timeout,
                                                    what="the level start after holding " + key,
                                                    keep=True)
            if arm_next:
                self.sleep_hold.arm_next()
            self.sleep_hold.release()
            return shot
        hold_until(self.x, game, key, shows_maze, timeout)
        return wait_stable(self.x, game, shows_maze, timeout=timeout, what="the level start")
