#!/usr/bin/python3
"""Makes the README pictures from captures of the real programs under Xvfb,
and with --measure prints the CPU figures instead.

    python3 tests/e2e/pictures.py --build BUILD_DIR [--out docs]
    python3 tests/e2e/pictures.py --build BUILD_DIR --measure [--seconds 60] [--zoom N]

Pictures, for each program: the attract screen after a game of 90 points
(the chase, mid-window), and the first level of the shipped maps in play;
then the windowed program's first level at zoom 2.
The windowed program's pictures are its 600 x 400 game window; the console
program's show its whole 640 x 480 display.

--measure runs the windowed program for a spell of attract screen and a
spell of first-level play and prints the CPU share of the program and of
the X server over each (utime + stime from /proc/PID/stat over wall time),
and the time from a key press on the attract screen to the finished
level-start picture.
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree clean

import attract_rig  # noqa: E402
import rig  # noqa: E402
import test_zoom  # noqa: E402

CHASE_FRAME = "chase 33"  # the player near the middle, both ghosts behind it


class Session:
    """One X server and one program on it, at a zoom (--zoom N)."""

    def __init__(self, which, maps, zoom=1):
        self.which = which
        self.zoom = zoom
        width, height = rig.DISPLAY_SIZE[which]
        self.x = rig.start_x(max(640, width * zoom), max(480, height * zoom))
        args = ["--zoom", str(zoom)] if zoom != 1 else []
        self.prog = rig.launch(rig.config[which], self.x, maps=maps, args=args)
        self.display = rig.find_window(self.x, width * zoom, height * zoom)
        rig.pointer_over(self.x, self.display)
        ox, oy = rig.GAME_ORIGIN[which]
        self.game = rig.Window(self.display.id, self.display.x + ox * zoom,
                               self.display.y + oy * zoom, 600 * zoom, 400 * zoom, self.display.name)

    def capture(self):
        """The game window at 1x: a zoomed capture reduced by the zoom (one
        taken while a frame was sent, which does not reduce, as its corner)."""
        shot = rig.capture(self.x, self.game)
        if self.zoom == 1:
            return shot
        return test_zoom.reduce(shot, self.zoom) or shot.crop(0, 0, 600, 400)

    def close(self):
        self.prog.cleanup()
        self.x.stop()

    def shown(self, mono, timeout=20):
        return attract_rig.wait_mono(self.x, self.game, mono, timeout)

    def start_game(self):
        """Holds Left until the attract screen gives way to a level; returns
        when the level-start picture holds."""
        rig.hold_until(self.x, self.game, "Left", rig.shows_maze)
        return rig.wait_stable(self.x, self.game, rig.shows_maze)

    def set_map00(self, text):
        with open(os.path.join(self.prog.workdir, "map00.txt"), "w") as f:
            f.write(text)


def make_pictures(out):
    os.makedirs(out, exist_ok=True)
    frames = dict(attract_rig.attract_cycle(90, 90))
    names = {"dotwick": ("attract.png", "play.png"),
             "dotwick_con": ("console_attract.png", "console_play.png")}
    for which, (attract_name, play_name) in names.items():
        maps = rig.shipped_maps()
        maps["map00.txt"] = rig.fixture("attract_nine.txt")
        s = Session(which, maps)
        try:
            whole = s.display if which == "dotwick_con" else s.game
            # a game of nine dots, ended with F12, for the scores
            s.shown(attract_rig.opening())
            s.start_game()
            rig.settle(s.x, s.game, lambda shot: attract_rig.status_shows(shot, 90, 3, 1),
                       rig.STATUS_ROW)
            s.set_map00(rig.shipped_maps()["map00.txt"])
            rig.press(s.x, "F12", hold=0.2)
            s.shown(frames[CHASE_FRAME])
            shot = rig.wait_for(lambda: (lambda w: w if attract_rig.mono_of(
                w.crop(s.game.x - whole.x, s.game.y - whole.y, 600, 400)) == frames[CHASE_FRAME]
                else None)(rig.capture(s.x, whole)), timeout=20, step=0.0, what=CHASE_FRAME)
            rig.write_png(os.path.join(out, attract_name), shot)
            # the first level of the shipped maps, a few seconds in
            s.start_game()
            for key, hold in (("Up", 0.6), ("Left", 1.2), ("Down", 0.8)):
                rig.press(s.x, key, hold=hold)
            shot = attract_rig.frozen_capture(s.x, whole, s.prog.pid)
            rig.write_png(os.path.join(out, play_name), shot)
            print("wrote", os.path.join(out, attract_name), os.path.join(out, play_name))
        finally:
            s.close()
    make_zoom_picture(out)


def make_zoom_picture(out, zoom=2):
    """The windowed program at a zoom, a few seconds into the first level."""
    s = Session("dotwick", rig.shipped_maps(), zoom)
    try:
        rig.hold_until(s.x, s.game, "Left", lambda shot: rig.shows_maze(
            test_zoom.reduce(shot, zoom) or shot.crop(0, 0, 600, 400)))
        time.sleep(2.0)  # past the level-start pause
        for key, hold in (("Up", 0.6), ("Left", 1.2), ("Down", 0.8)):
            rig.press(s.x, key, hold=hold)
        shot = attract_rig.frozen_capture(s.x, s.game, s.prog.pid)
        path = os.path.join(out, "zoom.png")
        rig.write_png(path, shot)
        print("wrote", path)
    finally:
        s.close()


def measure(seconds, zoom):
    s = Session("dotwick", rig.shipped_maps(), zoom)
    try:
        pids = (s.prog.pid, s.x.proc.pid)

        def spell(during):
            t0 = time.monotonic()
            c0 = [attract_rig.cpu_seconds(p) for p in pids]
            during(t0 + seconds)
            t1 = time.monotonic()
            c1 = [attract_rig.cpu_seconds(p) for p in pids]
            return [(b - a) / (t1 - t0) for a, b in zip(c0, c1)]

        def wait(until):
            time.sleep(max(0.0, until - time.monotonic()))

        def play(until):
            # F6 now and then, so that the caught player never runs out of lives
            while time.monotonic() < until - 8:
                time.sleep(7.5)
                rig.press(s.x, "F6", hold=0.15)
            wait(until)

        opening = attract_rig.opening()
        rig.wait_for(lambda: attract_rig.mono_of(s.capture()) == opening, 20,
                     what="the attract screen's opening")
        attract = spell(wait)

        # key press to the finished level-start picture: captures are taken
        # back to back from the press on; the first one equal to the picture
        # that then holds still is when the repaint had reached the screen
        rig.wait_for(lambda: not rig.shows_maze(s.capture()), what="attract")
        rig.key_down(s.x, "Left")
        pressed = time.monotonic()
        seen = []
        while True:
            shot = s.capture()
            seen.append((time.monotonic(), shot))
            if len(seen) >= 3 and rig.shows_maze(shot) and seen[-2][1] == shot == seen[-3][1]:
                break
        rig.key_up(s.x, "Left")
        final = seen[-1][1]
        first = next(when for when, shot in seen if shot == final)
        begun = next(when for when, shot in seen if rig.shows_maze(shot))
        time.sleep(2.0)  # past the 1.5 s level-start pause
        play_share = spell(play)
        still_level_1 = rig.shows_maze(s.capture()) and attract_rig.level_number_is(s.capture(), 1)

        print("zoom %d, over %d s each, share of one CPU (utime + stime / wall time):"
              % (zoom, seconds))
        print("  attract screen: dotwick %.1f %%, Xvfb %.1f %%" % tuple(100 * v for v in attract))
        print("  first level   : dotwick %.1f %%, Xvfb %.1f %%%s" % (
            100 * play_share[0], 100 * play_share[1], "" if still_level_1 else
            " (the level had ended: figure not of first-level play)"))
        print("key press to the finished level-start picture: %.0f ms "
              "(first maze pixels seen after %.0f ms; captures %.0f ms apart)" % (
                  1000 * (first - pressed), 1000 * (begun - pressed),
                  1000 * (seen[-1][0] - seen[0][0]) / max(1, len(seen) - 1)))
    finally:
        s.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="build directory holding both programs")
    parser.add_argument("--out", default=os.path.join(rig.config["source"], "docs"),
                        help="where the pictures go (default: docs/ of the source tree)")
    parser.add_argument("--measure", action="store_true", help="print the CPU figures instead")
    parser.add_argument("--seconds", type=int, default=60, help="length of each measured spell")
    parser.add_argument("--zoom", type=int, default=1, help="the zoom measured (--measure)")
    args = parser.parse_args()
    for which in ("dotwick", "dotwick_con"):
        rig.config[which] = os.path.join(os.path.abspath(args.build), which)
        if not os.path.exists(rig.config[which]):
            sys.exit("no %s in %s" % (which, args.build))
    if args.measure:
        measure(args.seconds, args.zoom)
    else:
        make_pictures(os.path.abspath(args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
