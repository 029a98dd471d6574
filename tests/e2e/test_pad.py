"""The first gamepad in the real windowed program, through a stand-in for
/dev/input/js0 (fake_pad.cpp, preloaded): the test writes the kernel's
joystick events into a FIFO that the program reads as the device.

The d-pad or the left stick steers like the arrow keys (held from the
attract screen on, as test_play's HeldKeyRoutes holds the keys, on its
route.txt), a stick resting inside its dead zone does nothing, any button
starts a game from the attract screen, Start pauses and resumes, Back
quits; which buttons are Start and Back comes from the device's button map
(two layouts), whatever number of buttons the pad reports. A pad unplugged while playing changes nothing and says
nothing: the program's output is the same as without a pad.
"""

import os
import shutil
import struct
import tempfile
import time
import unittest

import rig
from rig import capture, is_black, cell_area, STATUS_ROW
from test_pause import FRAME_MS, LOOK_MS, shows_sign
from test_soak import SleepCounts
from test_play import ROUTES, ROUTE_DOTS, has_dot, maps

JS_EVENT_BUTTON = 1
JS_EVENT_AXIS = 2
FULL = 32767          # an axis at its end
INSIDE_DEAD_ZONE = -8000   # a quarter of the way up: resting, not steering
END_TIMEOUT = 10

# Button numbers of the layouts the stand-in offers.
LAYOUTS = {"xinput": {"a": 0, "back": 6, "start": 7, "other": 5},
           "playstation": {"a": 0, "back": 8, "start": 9, "other": 6}}
STICK_X, STICK_Y, DPAD_X, DPAD_Y = 0, 1, 6, 7   # axis numbers in both layouts


class FakePad:
    """The FIFO behind the stand-in device, open for writing events."""

    def __init__(self, layout="xinput"):
        self.dir = tempfile.mkdtemp(prefix="dotwick-pad-")
        self.path = os.path.join(self.dir, "js0")
        os.mkfifo(self.path)
        # read and write: opening never waits, and writes never block
        self.fd = os.open(self.path, os.O_RDWR | os.O_NONBLOCK)
        self.layout = layout

    def env(self):
        env = {"LD_PRELOAD": rig.build_tool("fake_pad", "libfake_pad.so"),
               "DOTWICK_FAKE_PAD": self.path, "DOTWICK_FAKE_PAD_LAYOUT": self.layout}
        if rig.config["sanitized"]:
            env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        return env

    def event(self, kind, number, value):
        os.write(self.fd, struct.pack("=IhBB", int(time.monotonic() * 1000) & 0xFFFFFFFF,
                                      value, kind, number))

    def axis(self, number, value):
        self.event(JS_EVENT_AXIS, number, value)

    def button(self, name, down):
        self.event(JS_EVENT_BUTTON, LAYOUTS[self.layout][name], 1 if down else 0)

    def unplug(self):
        os.unlink(self.path)

    def close(self):
        os.close(self.fd)
        shutil.rmtree(self.dir, ignore_errors=True)


class PadCase(rig.XCase):
    def start_with_pad(self, map_name, layout="xinput", buttons=None):
        """Starts the windowed program with the stand-in pad (reporting
        buttons buttons, if given), its sleeps counted (see test_pause)."""
        self.pad = FakePad(layout)
        self.addCleanup(self.pad.close)
        self.sleeps = SleepCounts(os.path.join(self.pad.dir, "sleeps"))
        self.addCleanup(self.sleeps.close)
        env = self.pad.env()
        if buttons is not None:
            env["DOTWICK_FAKE_PAD_BUTTONS"] = str(buttons)
        env["LD_PRELOAD"] += " " + rig.build_tool("sleep_count", "libsleep_count.so")
        env["DOTWICK_SLEEP_COUNTS"] = self.sleeps.path
        return self.start("dotwick", maps(map_name), env=env)

    def wait_looks(self, n):
        """Waits until the pause has looked at the pad n more times."""
        looks = self.sleeps.counts()[LOOK_MS]
        rig.wait_for(lambda: self.sleeps.counts()[LOOK_MS] >= looks + n,
                     what="%d looks of the pause" % n)

    def held_level_start(self, game, press, let_go=lambda: None):
        """Calls press, then returns the level start's picture, shown once:
        the program is held there while the rig looks, and let_go is called
        before it goes on."""
        self.sleep_hold.arm()
        press()
        shot = self.sleep_hold.wait_picture(self.x, game, rig.shows_maze, 15,
                                            what="the level start", keep=True)
        let_go()
        self.sleep_hold.release()
        return shot

    def start_by_button_a(self, game):
        """Starts a game with button A; returns the level start's picture."""
        return self.held_level_start(game, lambda: self.pad.button("a", True),
                                     lambda: self.pad.button("a", False))

    def press_button(self, game, name, test, what):
        """Presses a pad button until a capture passes test, then lets go."""
        self.pad.button(name, True)
        try:
            return rig.wait_for(lambda: self.prog.running() and test(capture(self.x, game)),
                                what=what)
        finally:
            self.pad.button(name, False)


class PadSteers(PadCase):
    # how the pad is held from the attract screen on: axis settings, whether
    # button A starts the game, and the route of test_play it must give
    HOLDS = [("d-pad up", [(DPAD_Y, -FULL)], False, "up"),
             ("d-pad right", [(DPAD_X, FULL)], False, "right"),
             ("stick down", [(STICK_Y, FULL)], False, "down"),
             ("stick right, a little up", [(STICK_X, FULL), (STICK_Y, -20000)], False, "right"),
             ("stick resting a little up", [(STICK_Y, INSIDE_DEAD_ZONE)], True, "left")]

    def test_the_pad_steers_like_the_arrow_keys(self):
        for what, axes, with_button, route in self.HOLDS:
            with self.subTest(what):
                self.prog, _, game = self.start_with_pad("route.txt")

                def hold_the_pad():
                    for number, value in axes:
                        self.pad.axis(number, value)
                    if with_button:
                        self.pad.button("a", True)
                self.held_level_start(game, hold_the_pad,
                                      lambda: with_button and self.pad.button("a", False))
                self.check_route(game, *ROUTES[route])
                self.prog.end()

    def check_route(self, game, end, eaten):
        """Checks the play after the level start: the player ends at end,
        having eaten the dots of eaten and no other."""
        kept = [cell for cell in ROUTE_DOTS if cell not in eaten]

        def arrived(shot):
            return (not is_black(shot, cell_area(*end))
                    and all(is_black(shot, cell_area(*cell)) for cell in eaten if cell != end)
                    and all(has_dot(shot, *cell) for cell in kept))
        shot = rig.settle(self.x, game, arrived, STATUS_ROW)
        rig.check_golden(self, shot.crop(*STATUS_ROW), "status_score_%d" % (10 * len(eaten)))


class PadButtons(PadCase):
    def test_any_button_starts_start_pauses_and_back_quits(self):
        for layout in LAYOUTS:
            with self.subTest(layout):
                self.prog, _, game = self.start_with_pad("still.txt", layout)
                start = self.start_by_button_a(game)
                rig.wait_for(lambda: capture(self.x, game) != start, what="play to begin")
                # a button that is neither Start nor Back in this layout does
                # nothing: held over frames of play, the game goes on
                self.pad.button("other", True)
                frames = self.sleeps.counts()[FRAME_MS]
                rig.wait_for(lambda: not self.prog.running()
                             or self.sleeps.counts()[FRAME_MS] > frames + 3,
                             what="frames with the other button held")
                self.assertTrue(self.prog.running(), "the other button does not quit")
                self.assertEqual(self.sleeps.counts()[LOOK_MS], 0, "nor pause")
                self.pad.button("other", False)
                self.press_button(game, "start", shows_sign, "the pause sign after Start")
                paused = capture(self.x, game)
                self.assertTrue(shows_sign(paused))
                # the pause must have seen Start let go before a press counts again
                self.wait_looks(3)
                self.press_button(game, "start", lambda s: not shows_sign(s),
                                  "the sign to go after Start again")
                rig.wait_for(lambda: capture(self.x, game) != paused, what="play after the pause")
                self.pad.button("back", True)
                self.assertEqual(self.prog.wait(END_TIMEOUT), 0)
                self.assertEqual(self.prog.stdout().splitlines()[-1], "Closing GFX...done")
                self.assertEqual(self.prog.stderr(), "")


class PadManyButtons(PadCase):
    def test_a_pad_of_128_buttons_or_more_keeps_its_buttons(self):
        # the library counts a pad's buttons in a signed byte: from 128 on
        # the count it keeps is negative
        for buttons in (127, 128, 255):
            with self.subTest(buttons=buttons):
                self.prog, _, game = self.start_with_pad("still.txt", buttons=buttons)
                start = self.start_by_button_a(game)
                rig.wait_for(lambda: capture(self.x, game) != start, what="play to begin")
                self.press_button(game, "start", shows_sign, "the pause sign after Start")
                self.pad.button("back", True)
                self.assertEqual(self.prog.wait(END_TIMEOUT), 0)
                self.assertEqual(self.prog.stdout().splitlines()[-1], "Closing GFX...done")


class PadUnplugged(PadCase):
    def test_an_unplugged_pad_changes_nothing_and_says_nothing(self):
        # Down held from the attract screen on; unplugged as the level starts,
        # before the player reaches the branch at column 25: it takes the
        # route of no key at all, and the keys still work.
        self.prog, _, game = self.start_with_pad("route.txt")
        self.held_level_start(game, lambda: self.pad.axis(DPAD_Y, FULL), self.pad.unplug)
        PadSteers.check_route(self, game, *ROUTES["left"])
        rig.press(self.x, "Escape")
        self.assertEqual(self.prog.wait(END_TIMEOUT), 0)
        with_pad = (self.prog.stdout(), self.prog.stderr())

        # the same play without a pad
        plain, _, game = self.start("dotwick", maps("route.txt"))
        self.level_start(game)
        PadSteers.check_route(self, game, *ROUTES["left"])
        rig.press(self.x, "Escape")
        self.assertEqual(plain.wait(END_TIMEOUT), 0)
        self.assertEqual(with_pad, (plain.stdout(), plain.stderr()))
        self.assertEqual(with_pad[1], "")


if __name__ == "__main__":
    unittest.main()
