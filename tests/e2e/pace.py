#!/usr/bin/python3
"""Measures the programs' pace, processor share and answer to keys, on Linux
or under Wine, each on its own Xvfb screen (640 x 480 unless --screen).

    python3 tests/e2e/pace.py --build build [--repeat 3]
    python3 tests/e2e/pace.py --build build-win --wine [--repeat 3]

Pin it to cores of its own for figures that mean something, e.g.
taskset -c 12-14 python3 ...: the programs, Xvfb and Wine inherit the
pinning. For each program, in each of --repeat runs:

  frame     the mean level-1 frame over --seconds of the player running round
            maps/lap.txt, counted by the way it covers (test_windows.frame_spell);
  play      the program's share of one processor (utime + stime from
            /proc/PID/stat over wall time) over that spell, and the X
            server's (and under Wine the wineserver's);
  attract   the same over --seconds of the attract screen;
  key       the median time from a key press to the first picture it changes:
            the player stands at a wall of maps/row.txt and the key sends it
            back the other way (--presses of them);
  start     from the key that ends the attract screen to the finished
            level-start picture (the first capture equal to the one that then
            holds for 0.5 s); --start-only measures only this.

The floor is idle_pace (bench/idle_pace.cpp): the windowed program's start-up
and game window, then only its frame's sleep and key poll, at 35 ms (against
play) and 50 ms (against the attract screen). --held-floor measures it once
more at 35 ms with Left held, as play holds it: the share of the key alone
(under Wine, its repeats' way through the window system).
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import attract_rig  # noqa: E402
import rig  # noqa: E402
import test_play  # noqa: E402
import test_windows  # noqa: E402



class Session:
    """One X server and one program on it, started by wine64 under --wine."""

    def __init__(self, path, which, maps, screen, wine):
        self.x = rig.start_x(*screen)
        prefix = (test_windows.WINE64,) if wine else ()
        self.prog = rig.launch(path, self.x, maps=maps, prefix=prefix)
        self.display = rig.find_window(self.x, *rig.DISPLAY_SIZE[which], timeout=30)
        rig.pointer_over(self.x, self.display)
        ox, oy = rig.GAME_ORIGIN[which]
        self.game = rig.Window(self.display.id, self.display.x + ox, self.display.y + oy,
                               600, 400, self.display.name)

    def close(self):
        self.prog.cleanup()
        self.x.stop()


def shares(pids, during):
    """Each pid's share of one processor, in per cent, while during() runs
    (None for a pid that is None)."""
    t0 = time.monotonic()
    c0 = [attract_rig.cpu_seconds(p) if p else 0 for p in pids]
    during()
    t1 = time.monotonic()
    c1 = [attract_rig.cpu_seconds(p) if p else 0 for p in pids]
    return [100.0 * (b - a) / (t1 - t0) if p else None
            for p, a, b in zip(pids, c0, c1)]


def key_to_level_start(s):
    """Seconds from the key that ends the attract screen to the finished
    level-start picture: the first capture equal to the one that then holds
    for 0.5 s (the level start's pause is 1.5 s; a picture being drawn, even
    one that the display shows in steps, holds for far less)."""
    rig.key_down(s.x, "Left")
    pressed = time.monotonic()
    seen = []
    while True:
        shot = rig.capture(s.x, s.game)
        now = time.monotonic()
        seen.append((now, shot))
        if not rig.shows_maze(shot):
            continue
        first = next(when for when, earlier in seen if earlier == shot)
        if now - first >= 0.5 and all(later == shot for when, later in seen if when >= first):
            break
    rig.key_up(s.x, "Left")
    return first - pressed


def player_span(shot):
    """The white columns of row 3 of maps/row.txt once its dots are eaten:
    the player's, or None. The walls at its ends show one line each."""
    runs = [r for r in test_windows.white_runs(shot) if r[1] - r[0] > 2]
    return runs[0] if len(runs) == 1 else None


# Where the player's picture is centred standing at each end of row 3 of
# maps/row.txt: against the wall of column 0 and that of column 11.
LEFT_END, RIGHT_END = 30, 210


def wait_standing(s, row, centre):
    """Waits until the player stands still at centre (at most two pictures,
    its mouth's, for 0.3 s); returns the spans it shows there."""
    spans, since = set(), None
    while True:
        span = player_span(rig.capture(s.x, row))
        if span and abs((span[0] + span[1]) / 2 - centre) <= 4:
            spans.add(span)
            since = since or time.monotonic()
            if len(spans) > 2:
                spans, since = set(), None
            elif time.monotonic() - since > 0.3:
                return spans
        else:
            spans, since = set(), None
        time.sleep(0.01)


def key_to_picture(s, presses):
    """Median ms from a key press to the first capture it changes: the
    player stands at one end of row 3 and the key, held, sends it to the
    other; the time runs from the return of the key event's sender to the
    first capture, taken back to back, that shows the player elsewhere."""
    row = rig.Window(s.game.id, s.game.x, s.game.y + 60, 600, 20, s.game.name)
    with rig.held(s.x, "Left"):
        spans = wait_standing(s, row, LEFT_END)
    times = []
    for i in range(presses):
        key, end = ("Right", RIGHT_END) if i % 2 == 0 else ("Left", LEFT_END)
        with rig.held(s.x, key):
            pressed = time.monotonic()
            while player_span(rig.capture(s.x, row)) in spans:
                pass
            times.append(1000 * (time.monotonic() - pressed))
            spans = wait_standing(s, row, end)
    return statistics.median(times)


def measure_game(path, which, screen, wine, seconds, presses, start_only=False):
    out = {}
    maps = test_play.maps("lap.txt")
    s = Session(path, which, maps, screen, wine)
    try:
        others = (s.x.proc.pid, rig.wine.server_pid() if wine else None)
        time.sleep(3)  # the attract screen under way
        out["attract"] = shares((s.prog.pid,) + others, lambda: time.sleep(seconds))
        out["start"] = key_to_level_start(s)
        if start_only:
            return out
        row = rig.Window(s.game.id, s.game.x, s.game.y + 60, 600, 20, s.game.name)
        with rig.held(s.x, "Left"):
            rig.wait_for(lambda: test_windows.player_back(rig.capture(s.x, row)) is not None,
                         timeout=60, what="the lap row cleared")
            frame = []
            out["play"] = shares((s.prog.pid,) + others,
                                 lambda: frame.append(test_windows.frame_spell(s.x, row, seconds).frame_ms))
        out["frame"] = frame[0]
    finally:
        s.close()
    s = Session(path, which, test_play.maps("row.txt"), screen, wine)
    try:
        rig.hold_until(s.x, s.game, "Left", rig.shows_maze, timeout=60)
        out["key"] = key_to_picture(s, presses)
    finally:
        s.close()
    return out


def measure_idle(path, ms, screen, wine, seconds, key=None):
    """The idle loop's share over seconds at ms a frame, with key held
    throughout when one is named."""
    x = rig.start_x(*screen)
    prefix = (test_windows.WINE64,) if wine else ()
    # rig.launch runs the program with no arguments: a shell adds the pace.
    shell = ("/bin/sh", "-c", 'exec "$@" ' + str(ms), "sh") + prefix
    prog = rig.launch(path, x, prefix=shell)
    try:
        window = rig.find_window(x, 600, 400, timeout=30)
        time.sleep(2)  # past the start-up
        pids = (prog.pid, x.proc.pid, rig.wine.server_pid() if wine else None)
        if key is None:
            return shares(pids, lambda: time.sleep(seconds))
        rig.pointer_over(x, window)  # with no window manager the keys follow it
        with rig.held(x, key):
            time.sleep(1)  # past the first press, into the repeats
            return shares(pids, lambda: time.sleep(seconds))
    finally:
        prog.cleanup()
        x.stop()


def span(values, fmt):
    lo, hi = min(values), max(values)
    return (fmt % lo) if fmt % lo == fmt % hi else (fmt % lo) + "-" + (fmt % hi)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="build folder of the programs")
    parser.add_argument("--wine", action="store_true", help="the .exe programs under wine64")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=20, help="length of each measured spell")
    parser.add_argument("--presses", type=int, default=15, help="key presses timed a run")
    parser.add_argument("--screen", default="640x480", help="the Xvfb screen, WxH")
    parser.add_argument("--only", choices=("dotwick", "dotwick_con", "idle"), action="append")
    parser.add_argument("--start-only", action="store_true",
                        help="measure only key to level start (and the attract share)")
    parser.add_argument("--held-floor", action="store_true",
                        help="also the floor at 35 ms with Left held, as in play")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    ext = ".exe" if args.wine else ""
    screen = tuple(int(v) for v in args.screen.split("x"))
    rig.config["source"] = os.path.dirname(os.path.dirname(HERE))
    rig.config["dotwick"] = os.path.join(build, "dotwick" + ext)
    if args.wine:
        os.environ["DOTWICK_WINEPREFIX"] = os.path.join(build, "wine-prefix")
        test_windows.setUpModule()
    print("load before: %s" % open("/proc/loadavg").read().strip())
    try:
        for which in args.only or ("dotwick", "dotwick_con", "idle"):
            if which == "idle":
                path = os.path.join(build, ("" if args.wine else "bench/") + "idle_pace" + ext)
                floors = [(35, "play", None), (50, "attract", None)]
                if args.held_floor:
                    floors.append((35, "play, Left held", "Left"))
                for ms, against, key in floors:
                    runs = []
                    for _ in range(args.repeat):
                        runs.append(measure_idle(path, ms, screen, args.wine, args.seconds, key))
                        print("  run:", runs[-1], flush=True)
                    print("idle_pace %d ms (floor of %s): program %s %%, X %s %%%s" % (
                        ms, against, span([r[0] for r in runs], "%.1f"),
                        span([r[1] for r in runs], "%.1f"),
                        ", wineserver %s %%" % span([r[2] for r in runs], "%.1f")
                        if args.wine else ""))
                continue
            path = os.path.join(build, which + ext)
            runs = []
            for _ in range(args.repeat):
                runs.append(measure_game(path, which, screen, args.wine, args.seconds,
                                         args.presses, args.start_only))
                print("  run:", {k: v for k, v in runs[-1].items()}, flush=True)
            if args.start_only:
                print("%s: key to level start %s s" % (
                    which + ext, span([r["start"] for r in runs], "%.2f")), flush=True)
                continue
            print("%s: frame %s ms; play: program %s %%, X %s %%%s; attract: program %s %%, "
                  "X %s %%; key to picture %s ms (median); key to level start %s s" % (
                      which + ext, span([r["frame"] for r in runs], "%.1f"),
                      span([r["play"][0] for r in runs], "%.1f"),
                      span([r["play"][1] for r in runs], "%.1f"),
                      ", wineserver %s %%" % span([r["play"][2] for r in runs], "%.1f")
                      if args.wine else "",
                      span([r["attract"][0] for r in runs], "%.1f"),
                      span([r["attract"][1] for r in runs], "%.1f"),
                      span([r["key"] for r in runs], "%.1f"),
                      span([r["start"] for r in runs], "%.2f")), flush=True)
    finally:
        if args.wine:
            test_windows.tearDownModule()
    print("load after: %s" % open("/proc/loadavg").read().strip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
