"""Pausing play in the real programs: P holds play still under a sign on
the playfield (and "(paused)" in the windowed program's title) until P
again; the quit keys, the close request and the signals still end the
program while paused; P does nothing on the attract screen; with
--autopause, losing the keyboard focus pauses.

A preloaded library (sleep_count.cpp, as in test_soak) counts the
program's sleeps by length, so a case knows how many frames were played
(level 1 sleeps 35 ms after each) and that the pause is polling (it sleeps
20 ms between looks), without timing anything.

Maps (tests/maps/): row.txt, where the player runs left from cell
(10, 3) eating a dot every fourth frame; still.txt, the player walled in.
"""

import os
import shutil
import signal
import tempfile
import time
import unittest

from Xlib import X

import rig
from rig import capture
from test_quit import send_delete_window, top_level
from test_soak import SleepCounts

TITLE = "Dotwick... Gulpo for Zorbs!"
PAUSED_TITLE = TITLE + " (paused)"
SIGN_AREA = (260, 188, 80, 24)   # the sign, in the game window
FRAME_MS = 35                    # level 1's sleep after each frame
LOOK_MS = 20                     # the pause's sleep between looks at the keys
STILL_SECONDS = 3.0              # how long a pause is watched for stillness
END_TIMEOUT = 10


def maps(name):
    text = rig.fixture(name)
    return {name: text for name in rig.map_names()}


def sign():
    return rig.read_png(os.path.join(rig.GOLDEN_DIR, "paused_sign.png"))


def shows_sign(shot):
    return shot.crop(*SIGN_AREA) == sign()


def dots_eaten(shot, start):
    """How many of row.txt's nine dots, cells (1, 3) to (9, 3), no longer
    show as they do in the level-start picture start. The player covers a
    dot a frame before it eats it, so this may run one frame ahead."""
    return sum(1 for col in range(1, 10)
               if shot.crop(*rig.dot_area(col, 3)) != start.crop(*rig.dot_area(col, 3)))


def eaten_after(frames):
    """Dots row.txt's player has eaten after that many frames, one frame
    ahead (see dots_eaten): the dot of cell (k, 3) goes at frame 39 - 4k."""
    return sum(1 for k in range(1, 10) if 39 - 4 * k <= frames + 1)


class Paused(rig.XCase):
    def start_counted(self, which, map_name, args=()):
        """Starts a program on the map with its sleeps counted; returns the
        program, its game window and the counts."""
        scratch = tempfile.mkdtemp(prefix="dotwick-pause-")
        self.addCleanup(shutil.rmtree, scratch, True)
        self.sleeps = SleepCounts(os.path.join(scratch, "sleeps"))
        self.addCleanup(self.sleeps.close)
        env = {"LD_PRELOAD": rig.build_tool("sleep_count", "libsleep_count.so"),
               "DOTWICK_SLEEP_COUNTS": self.sleeps.path}
        if rig.config["sanitized"]:
            env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        prog, display, game = self.start(which, maps(map_name), env=env, args=args)
        return prog, display, game

    def frames(self):
        return self.sleeps.counts()[FRAME_MS]

    def looks(self):
        return self.sleeps.counts()[LOOK_MS]

    def play(self, game, key="Left"):
        """Ends the attract screen and waits for frames to run; returns the
        level-start picture."""
        start = self.level_start(game, key)
        rig.wait_for(lambda: self.frames() > 0 and capture(self.x, game) != start,
                     what="play to begin")
        return start

    def pause(self, game, key="p"):
        """Presses key and waits for the sign; returns the paused picture."""
        rig.press(self.x, key, hold=0.2)
        return rig.wait_for(lambda: (lambda s: s if shows_sign(s) else None)(capture(self.x, game)),
                            what="the pause sign after " + key)

    def check_still(self, game, paused):
        """Over STILL_SECONDS every capture equals the paused picture, no
        frame is played and the pause keeps looking at the keys."""
        frames, looks = self.frames(), self.looks()
        end = time.monotonic() + STILL_SECONDS
        while time.monotonic() < end:
            shot = capture(self.x, game)
            if shot != paused:
                saved = rig.save_failure("pause_moved", shot, paused)
                self.fail("the picture changed while paused (see %s)" % saved)
            time.sleep(0.05)
        self.assertEqual(self.frames(), frames, "no frame is played while paused")
        self.assertGreater(self.looks(), looks, "the pause polls in short sleeps")


class PauseKey(Paused):
    def test_p_holds_play_still_and_play_goes_on_from_the_same_frame(self):
        prog, display, game = self.start_counted("dotwick", "row.txt")
        start = self.play(game)
        paused = self.pause(game)
        frames = self.frames()
        # the frame shown is the last one played, and the title says paused
        self.assertIn(dots_eaten(paused, start), (eaten_after(frames - 1), eaten_after(frames)))
        self.assertLess(dots_eaten(paused, start), 9, "paused before the row is eaten")
        rig.find_window(self.x, name=PAUSED_TITLE)
        self.check_still(game, paused)

        rig.press(self.x, "p", hold=0.2)
        rig.wait_for(lambda: not shows_sign(capture(self.x, game)), what="the sign to go")
        rig.find_window(self.x, name=TITLE)
        # play goes on from the paused frame: the dots go one by one from
        # where they were, never ahead of the frames counted (the picture
        # may lag behind them, as the library sends it on by itself)
        shown = dots_eaten(paused, start)
        deadline = time.monotonic() + 20
        while shown < 9:
            if time.monotonic() > deadline:
                saved = rig.save_failure("pause_resumed", shot)
                self.fail("timed out waiting for the row to be eaten after the pause (see %s)"
                          % saved)
            shot = capture(self.x, game)
            after = self.frames()
            eaten = dots_eaten(shot, start)
            if not shown <= eaten <= eaten_after(after):
                saved = rig.save_failure("pause_resumed", shot)
                self.fail("%d dots eaten after %d dots shown and %d frames (see %s)"
                          % (eaten, shown, after, saved))
            shown = eaten
            time.sleep(0.02)
        self.assertFalse(shows_sign(shot))
        rig.press(self.x, "Escape")
        self.assertEqual(prog.wait(END_TIMEOUT), 0)

    def test_the_console_program_shows_the_sign_on_its_game_window(self):
        prog, display, game = self.start_counted("dotwick_con", "still.txt")
        self.play(game)
        paused = self.pause(game)
        self.check_still(game, paused)
        rig.press(self.x, "p", hold=0.2)
        rig.wait_for(lambda: not shows_sign(capture(self.x, game)), what="the sign to go")
        frames = self.frames()
        rig.wait_for(lambda: self.frames() > frames + 5, what="frames after the pause")

    def test_p_does_nothing_on_the_attract_screen(self):
        prog, display, game = self.start_counted("dotwick", "still.txt")
        rig.wait_for(lambda: self.sleeps.counts()[50] > 3, what="the attract screen's frames")
        rig.press(self.x, "p", hold=0.5)
        # the attract screen goes on: its frames are counted and no level starts
        attract = self.sleeps.counts()[50]
        rig.wait_for(lambda: self.sleeps.counts()[50] > attract + 10, what="more attract frames")
        self.assertEqual(self.sleeps.counts()[1500], 0, "no level started")
        # and the P of the attract screen does not pause the game that follows
        self.play(game)
        frames = self.frames()
        rig.wait_for(lambda: self.frames() > frames + 20, what="frames of play")
        self.assertEqual(self.looks(), 0, "never paused")
        self.assertFalse(shows_sign(capture(self.x, game)))


class QuitWhilePaused(Paused):
    def test_quit_keys_close_and_signals_end_a_paused_program(self):
        ways = [("Escape", 0), ("o", 0), ("close", 0), (signal.SIGTERM, -signal.SIGTERM),
                (signal.SIGINT, -signal.SIGINT)]
        for which in ("dotwick", "dotwick_con"):
            for way, status in ways:
                with self.subTest(which=which, way=way):
                    prog, display, game = self.start_counted(which, "still.txt")
                    self.play(game)
                    self.pause(game)
                    looks = self.looks()
                    rig.wait_for(lambda: self.looks() > looks, what="the pause's looks")
                    if way == "close":
                        # the windowed program's top-level window carries its title
                        name = PAUSED_TITLE if which == "dotwick" else which
                        send_delete_window(self.x.display, top_level(self.x, name))
                    elif isinstance(way, str):
                        rig.press(self.x, way)
                    else:
                        os.kill(prog.pid, way)
                    self.assertEqual(prog.wait(END_TIMEOUT), status)
                    self.assertEqual(prog.stdout().splitlines()[-1], "Closing GFX...done")
                    self.assertEqual(prog.stderr(), "")


def set_focus(x, window):
    """Gives the keyboard focus to window (an id), or back to whatever
    window the pointer is in (X.PointerRoot), as a window manager would."""
    connection = x.connection()
    if window != X.PointerRoot:
        window = connection.create_resource_object("window", window)
    connection.set_input_focus(window, X.RevertToPointerRoot, X.CurrentTime)
    connection.sync()


class Autopause(Paused):
    def test_losing_the_focus_pauses_only_with_autopause(self):
        for args, pauses in (((), False), (("--autopause",), True)):
            with self.subTest(args=args):
                prog, display, game = self.start_counted("dotwick", "still.txt", args)
                self.play(game)
                # the focus given to the program's window, then taken away
                set_focus(self.x, int(display.id, 16))
                set_focus(self.x, self.x.screen().root.id)
                if pauses:
                    paused = rig.wait_for(
                        lambda: (lambda s: s if shows_sign(s) else None)(capture(self.x, game)),
                        what="the sign after the focus went")
                    rig.find_window(self.x, name=PAUSED_TITLE)
                    # the focus back does not resume play; P does
                    set_focus(self.x, X.PointerRoot)
                    self.check_still(game, paused)
                    rig.press(self.x, "p", hold=0.2)
                    rig.wait_for(lambda: not shows_sign(capture(self.x, game)),
                                 what="the sign to go")
                frames = self.frames()
                rig.wait_for(lambda: self.frames() > frames + 20, what="frames of play")
                if not pauses:
                    self.assertEqual(self.looks(), 0, "never paused")
                    self.assertFalse(shows_sign(capture(self.x, game)))
                set_focus(self.x, X.PointerRoot)
                rig.press(self.x, "Escape")
                self.assertEqual(prog.wait(END_TIMEOUT), 0)

    def test_a_p_held_across_a_lost_focus_does_not_resume_play(self):
        for args in ((), ("--autopause",)):
            with self.subTest(args=args):
                self.p_held_across_a_lost_focus(args)

    def p_held_across_a_lost_focus(self, args):
        prog, display, game = self.start_counted("dotwick", "still.txt", args)
        self.play(game)
        rig.key_down(self.x, "p")
        try:
            paused = rig.wait_for(
                lambda: (lambda s: s if shows_sign(s) else None)(capture(self.x, game)),
                what="the sign after P")
            # the focus goes and comes back while P stays down (the library
            # lets every key go when the focus goes): play stays paused
            set_focus(self.x, int(display.id, 16))
            set_focus(self.x, self.x.screen().root.id)
            looks = self.looks()
            rig.wait_for(lambda: self.looks() > looks + 5, what="the pause's looks")
            set_focus(self.x, X.PointerRoot)
            self.check_still(game, paused)
        finally:
            rig.key_up(self.x, "p")
        looks = self.looks()
        rig.wait_for(lambda: self.looks() > looks + 3, what="the pause's looks")
        rig.press(self.x, "p", hold=0.2)
        rig.wait_for(lambda: not shows_sign(capture(self.x, game)), what="the sign to go")

        rig.press(self.x, "Escape")
        self.assertEqual(prog.wait(END_TIMEOUT), 0)

if __name__ == "__main__":
    unittest.main()
