"""Records the golden demos of tests/demos with the real console program under
Xvfb: a game played by XTEST keys on chosen maps, then --record's file kept.
They were recorded once; run this only to make them again (say, after a
change of the format), and check the unit test's coverage of them after.

    python3 tests/demos/record.py --build build NAME
    python3 tests/demos/record.py --build build-win --wine level4   # as wine_level4.dwd
    python3 tests/demos/record.py --build build --seed 20270104 level1  # as v2_seeded_level1.dwd
    python3 tests/demos/record.py --build build --pace 50 level4        # as v2_paced_level4.dwd

NAME is one of:
  level1   tests/demos/corridor.txt as all three maps: the player in the
           corridor the ghosts come out into, a power pellet at its left
           end; Left to the pellet, then Right to meet the frightened ghosts
           and, once the fright is over, the hunting ones until the last
           life is lost
  level4   tests/e2e/maps/last.txt as all three maps (three dots beside the
           start, the ghosts sealed in): Left held through three levels,
           then F12 held into level 4
  level14  the same, Left held through thirteen levels, then Escape
"""

import argparse
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import rig  # noqa: E402
from test_demo import attract_shown, level_starts  # noqa: E402
import demofile  # noqa: E402


def maps_for(name):
    if name == "level1":
        with open(os.path.join(HERE, "corridor.txt")) as f:
            corridor = f.read()
        return {m: corridor for m in rig.map_names()}
    last = rig.fixture("last.txt")
    return {m: last for m in rig.map_names()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--wine", action="store_true",
                        help="record with the Windows program under wine64 (a build-win tree)")
    parser.add_argument("--seed", help="deal the draws from this seed (--seed): a v2_seeded_ demo")
    parser.add_argument("--pace", help="play at this pace (--pace): a v2_paced_ demo")
    parser.add_argument("name", choices=("level1", "level4", "level14"))
    opt = parser.parse_args()
    rig.configure(opt.build)
    kind = "v2_seeded_" if opt.seed else "v2_paced_" if opt.pace else ""
    out = os.path.join(HERE, ("wine_" if opt.wine else "") + kind + opt.name + ".dwd")
    extra = (["--seed", opt.seed] if opt.seed else []) + (["--pace", opt.pace] if opt.pace else [])
    prefix = ()
    if opt.wine:
        wine_prefix = os.path.join(os.path.abspath(opt.build), "wine-prefix")
        rig.wine.provide(wine_prefix, rig.config["wine_template"])
        os.environ.update(WINEPREFIX=wine_prefix, WINEDEBUG="-all")
        prefix = (rig.wine.WINE64,)
    x = rig.start_x(640, 480)
    try:
        prog = rig.launch(rig.config["dotwick_con"], x, maps=maps_for(opt.name), prefix=prefix,
                          args=["--record", "demo.dwd"] + extra)
        display = rig.find_window(x, 640, 480, timeout=60)
        rig.pointer_over(x, display)
        time.sleep(2)
        recorded = os.path.join(prog.workdir, "demo.dwd")
        game = rig.Window(display.id, display.x + 10, display.y + 20, 600, 400, "")
        rig.press(x, "Left", hold=0.3)  # the key that starts the game
        rig.wait_for(lambda: level_starts(recorded) >= 1, 20, what="the demo file")
        if opt.name == "level1":
            time.sleep(1.6)  # the level start's pause
            rig.press(x, "Left", hold=2.0)
            with rig.held(x, "Right"):
                rig.wait_for(lambda: attract_shown(x, game), 120, what="the game's end")
        else:
            levels = 3 if opt.name == "level4" else 13
            with rig.held(x, "Left"):
                rig.wait_for(lambda: level_starts(recorded) > levels, 120, what="level %d" % (levels + 1))
            # Held, the key ends the game in the level's first frame, before
            # any other level can start.
            with rig.held(x, "F12" if opt.name == "level4" else "Escape"):
                rig.wait_for(lambda: demofile.read(recorded).closed, 20, what="the closing record")
        prog.end()
        shutil.copyfile(recorded, out)
        print("%s: %d bytes" % (out, os.path.getsize(out)))
    finally:
        x.stop()


if __name__ == "__main__":
    main()
