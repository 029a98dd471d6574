#!/usr/bin/python3
"""Measures the board (dotwick_board) under load, for docs/MEASUREMENTS.md:
CLIENTS clients on 127.0.0.1 send GAMES real games (board_make_demos: the
game's own code, dealt seeds, mixed lengths) to a real server with a real
SQLite file; prints the answer times (p50, p99), the games and frames
verified a second, the replay's CPU time a frame (one core's rate), and
the store's bytes a game. Bounded: it stops after the games it was given.

    python3 bench/board_load.py --build build [--clients 50] [--games 2000]

Pin it to cores of its own for figures that mean something (taskset -c 8-14).
"""

import argparse
import json
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "board"))

from board_rig import Board  # noqa: E402
from load import percentile, run_load  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--clients", type=int, default=50)
    parser.add_argument("--games", type=int, default=2000)
    opt = parser.parse_args()
    with open(os.path.join(opt.build, "board-rig.json")) as f:
        rig = json.load(f)
    work = tempfile.mkdtemp(prefix="dotwick-board-bench-")
    try:
        pages = os.path.join(work, "pages")
        os.makedirs(os.path.join(pages, "maps"))
        for name in ("map00.txt", "map01.txt", "map02.txt"):
            shutil.copy(os.path.join(rig["source"], "data", name), os.path.join(pages, "maps", name))
        board = Board(rig, pages, work, limits=("rate_requests=100000000", "address_connections=100000",
                                                  "threads=%d" % (opt.clients + 4)))
        try:
            seeds = [board.seed() for _ in range(opt.games)]
            demos = os.path.join(work, "demos")
            os.mkdir(demos)
            lines = "".join("%d %d\n" % (n, s) for n, s in enumerate(seeds))
            subprocess.run([rig["make_demos"], os.path.join(rig["source"], "data"), demos], input=lines.encode(),
                           check=True)
            games = []
            for n, seed in enumerate(seeds):
                with open(os.path.join(demos, "game-%d.dwd" % n), "rb") as f:
                    games.append((seed, f.read()))
            started = time.monotonic()
            answers, errors = run_load(board.port, games, opt.clients)
            seconds = time.monotonic() - started
        finally:
            board.stop()
        accepted = [a for a in answers if a.status == 200]
        frames = sum(a.body["frames"] for a in accepted)
        times = [a.seconds for a in answers]
        print("load: %d clients, %d games (%d accepted, %d refused, %d errors) in %.1f s"
              % (opt.clients, len(games), len(accepted), len(answers) - len(accepted), len(errors), seconds))
        print("answer time: p50 %.1f ms, p99 %.1f ms" % (percentile(times, 0.5) * 1e3, percentile(times, 0.99) * 1e3))
        print("verified: %.0f games/s, %.0f frames/s (%d frames, %.0f a game)"
              % (len(accepted) / seconds, frames / seconds, frames, frames / max(1, len(accepted))))
        print("store: %d bytes for %d games (%.0f a game); demos %.0f bytes a game"
              % (os.path.getsize(board.db), len(accepted), os.path.getsize(board.db) / max(1, len(accepted)),
                 sum(len(d) for _, d in games) / len(games)))
        # One core: the worker's CPU time over every game, one after another.
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        replay_frames = 0
        for _, data in games[: min(500, len(games))]:
            out = subprocess.run([rig["replay"]], input=data, capture_output=True, check=True).stdout.decode()
            replay_frames += int(re.search(r"^outcome \d+ (\d+) ", out, re.M).group(1))
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        count = min(500, len(games))
        print("one core: %d replays, %d frames in %.2f s of CPU: %.0f frames/s, %.1f ms a replay (start included)"
              % (count, replay_frames, cpu, replay_frames / cpu, cpu / count * 1e3))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
