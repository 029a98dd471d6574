#!/usr/bin/python3
"""Measures the demo figures of the README and the developers' guide, side
by side in one run:

  timedemo  --timedemo frames/s of each golden demo (best of --repeat runs):
            dotwick_con on Linux under Xvfb, dotwick_con.exe under Wine
            (--win), the page in headless Chromium (--web), and the floor,
            bench/demo_floor: the same program over a layer that draws
            nothing and never sleeps;
  pace      the level-1 frame without and with --record: the player running
            round maps/lap.txt for --seconds, the frames counted by the
            program's own 35 ms sleeps (tests/e2e/sleep_count.cpp), the time
            by the clock between two looks at the counts;
  size      a demo's bytes a minute of level-1 play, in both forms: the
            draws stored (as the platform's rand() gave them) and dealt
            (--seed: the seed stored, not the draws); the recording of that
            spell, its bytes over its minutes.

    python3 tests/demos/figures.py --build build [--win build-win] [--web build-web]

Pin it to cores of its own for figures that mean something (taskset -c 12-14).
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "web"))
sys.dont_write_bytecode = True

import demofile  # noqa: E402
import rig  # noqa: E402
import test_play  # noqa: E402
import test_soak  # noqa: E402

GOLDEN = ("level1.dwd", "level14.dwd")
TIMED = re.compile(r": (\d+) frames in ([\d.]+) s \((\d+) frames/s\)")


def timed_fps(run, path, repeat):
    """The best frames/s of repeat runs; run(path) gives the program's output."""
    best = 0.0
    for _ in range(repeat):
        found = TIMED.search(run(path))
        if not found:
            raise RuntimeError("no timing line from a run on %s" % path)
        best = max(best, float(found.group(3)))  # the program's own, from its clock
    return best


def run_floor(build):
    floor = os.path.join(build, "bench", "demo_floor")
    return lambda path: subprocess.run([floor, "--timedemo", path], capture_output=True, text=True,
                                       timeout=120).stdout


def run_under_x(path_of_program, prefix=()):
    def run(path):
        x = rig.start_x(640, 480)
        try:
            prog = rig.launch(path_of_program, x, {}, prefix=prefix, args=["--timedemo", path])
            prog.wait(180)
            return prog.stdout()
        finally:
            x.stop()
    return run


def run_web(web):
    import web_rig

    def run(path):
        web_rig.config["web"] = os.path.abspath(web)
        site = web_rig.Site()
        server = web_rig.Server(site.root)
        browser = web_rig.Browser(1000, 900)
        try:
            page = browser.page()
            page.open(server.url("index.html?timedemo"))
            page.set_files("#demo", [path])
            return page.wait(lambda: next((line for line in page.console_lines()
                                           if TIMED.search(line)), None), "the timing line", 120)
        finally:
            browser.stop()
            server.stop()
            site.cleanup()
    return run


def frame_pace(build, seconds, record, seeded=False):
    """The mean level-1 frame in ms over seconds of running round lap.txt,
    and the recording's bytes a minute (None without --record); seeded, the
    draws dealt by --seed."""
    folder = tempfile.mkdtemp(prefix="dotwick-pace-")
    counts = test_soak.SleepCounts(os.path.join(folder, "counts"))
    demo = os.path.join(folder, "pace.dwd")
    env = {"LD_PRELOAD": rig.build_tool("sleep_count", "libsleep_count.so"),
           "DOTWICK_SLEEP_COUNTS": counts.path}
    x = rig.start_x(640, 480)
    try:
        prog = rig.launch(rig.config["dotwick_con"], x, test_play.maps("lap.txt"), env=env,
                          args=(["--record", demo] if record else []) + (["--seed", "1"] if seeded else []))
        display = rig.find_window(x, 640, 480, timeout=30)
        rig.pointer_over(x, display)
        time.sleep(2)
        with rig.held(x, "Left"):
            rig.wait_for(lambda: counts.counts()[35] > 20, 30, what="level-1 frames")
            begun, first = time.monotonic(), counts.counts()[35]
            time.sleep(seconds)
            ended, last = time.monotonic(), counts.counts()[35]
        rig.press(x, "F12", hold=0.5)  # the game's end (Left let go: it would hide F12)
        frame_ms = (ended - begun) * 1000 / (last - first)
        size = None
        if record:
            rig.wait_for(lambda: demofile.read(demo).closed, 20, what="the recording's end")
            # the file's bytes a frame, over the frames of a minute
            frames_a_minute = 60000 / frame_ms
            size = os.path.getsize(demo) / max(1, last + 1) * frames_a_minute
        prog.end()
        return frame_ms, size
    finally:
        x.stop()
        counts.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--win")
    parser.add_argument("--web")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=20)
    opt = parser.parse_args()
    rig.configure(opt.build)
    demos = [os.path.join(HERE, name) for name in GOLDEN]

    runners = [("floor (draws nothing)", run_floor(opt.build)),
               ("Linux dotwick_con", run_under_x(rig.config["dotwick_con"]))]
    if opt.win:
        prefix = os.path.join(os.path.abspath(opt.win), "wine-prefix")
        rig.wine.provide(prefix, os.path.join(os.path.abspath(opt.win), "wine", "template"))
        os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all")
        runners.append(("Wine dotwick_con.exe",
                        run_under_x(os.path.join(os.path.abspath(opt.win), "dotwick_con.exe"),
                                    (rig.wine.WINE64,))))
    if opt.web:
        runners.append(("headless Chromium", run_web(opt.web)))
    print("--timedemo, frames/s (best of %d)" % opt.repeat)
    print("%-24s" % "" + "".join("%14s" % os.path.basename(d) for d in demos))
    for name, run in runners:
        print("%-24s" % name + "".join("%14.0f" % timed_fps(run, d, opt.repeat) for d in demos))

    plain = [frame_pace(opt.build, opt.seconds, False)[0] for _ in range(3)]
    recorded = [frame_pace(opt.build, opt.seconds, True) for _ in range(3)]
    plain_ms = statistics.median(plain)
    recorded_ms = statistics.median(r[0] for r in recorded)
    print("level-1 frame: %.2f ms plain, %.2f ms with --record (%+.2f %%)"
          % (plain_ms, recorded_ms, (recorded_ms / plain_ms - 1) * 100))
    seeded = [frame_pace(opt.build, opt.seconds, True, True)[1] for _ in range(3)]
    print("demo size: %.1f KiB a minute of level-1 play, %.1f KiB seeded (--seed)"
          % (statistics.median(r[1] for r in recorded) / 1024, statistics.median(seeded) / 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
