"""A bounded soak of the windowed program at the fastest pace: games on a map
whose ghosts can never reach the player (maps/soak.txt: the player's ring
of corridors walled off from the ghosts' and their house; the ghosts' dots
can never be eaten, so no level ends by itself), driven by random held keys,
ended with F12 and started again.

Each game holds F5 from the attract screen on until the status row shows
level 13 (frame sleep 0 ms), then plays random direction keys, now and then
F5 for a level start at full pace, until its share of the soak is spent,
and ends with F12. F5 and F12 are held until their effect shows, so that no
press falls into a pause unseen. The soak lasts 120 s, or what the
option --soak-seconds says.

A preloaded library (sleep_count.cpp) counts the program's sleeps by their
length, so the soak knows what it played: frames at 0 ms, frames at slower
paces, level starts (1500 ms). Throughout, the program must stay alive and
its picture keep changing; most frames must be at 0 ms, and every level
start that the soak caused must have been slept; its memory at the end of
the last game may exceed that at the start of the first game's fast play by
MEMORY_SLACK_KIB at most (in a sanitized build its live heap as the
sanitizers count it, as that allocator holds freed blocks back by design;
else its resident memory); and Escape must end it with status 0, "Closing
GFX...done" last on stdout and nothing on stderr (no outstanding blocks, no
sanitizer report).

The test command runs it in the sanitized tree only, where it is judged on
all of these; elsewhere it runs by hand (ctest -L soak). It runs at a lower
priority than the tests beside it.

The key sequence comes from a seeded generator; the seed is printed and
written with every key to soak.log in the output directory, with the
figures. The option --soak-seed replays a run.
"""

import mmap
import os
import random
import shutil
import struct
import tempfile
import time
import unittest

import attract_rig
import rig

GAME_SECONDS = 100    # about this long a game, and at least two games
FAST_LEVEL = 13       # the first level whose frame sleep is 0 ms
LEVEL_START_MS = 1500
MEMORY_SLACK_KIB = 512  # allowed growth of the heap or VmRSS over the soak
STILL_LIMIT = 5.0     # the longest pause of the game is 1.5 s; a hang is far longer
KEY_LIMIT = 15.0      # F5 or F12 held this long without effect is a fault
NICENESS = 10         # the soak's priority below the other tests' (see setUp)

DIRECTIONS = ["Left", "Right", "Up", "Down", "a", "d", "w", "s"]

SLOTS = 2049          # as in sleep_count.cpp


class SleepCounts:
    """The counts file that the preloaded library keeps: SLOTS counts, then
    the live heap."""

    def __init__(self, path):
        self.path = path
        with open(path, "wb") as f:
            f.write(bytes(8 * (SLOTS + 1)))
        self._file = open(path, "r+b")
        self._map = mmap.mmap(self._file.fileno(), 8 * (SLOTS + 1))

    def counts(self):
        """Sleeps so far, a list indexed by length in ms."""
        return list(struct.unpack("=%dQ" % SLOTS, self._map[:8 * SLOTS]))

    def live_heap_kib(self):
        """The program's live heap at its last sleep, as the sanitizers'
        runtime counts it (0 without that runtime)."""
        return struct.unpack("=Q", self._map[8 * SLOTS:8 * (SLOTS + 1)])[0] // 1024

    def close(self):
        self._map.close()
        self._file.close()


def summary(counts, before):
    """(frames at 0 ms, frames at the slower play paces of 2 to 35 ms, level
    starts) in counts since the counts before. (The library sleeps 0 and 1 ms
    a few times while it starts.)"""
    since = [a - b for a, b in zip(counts, before)]
    return since[0], sum(since[2:36]), since[LEVEL_START_MS]


class Soak(rig.XCase):
    e2e_seconds = 125  # the longest entry: started first
    def setUp(self):
        # Fast play takes all the processor it is given, for a set time: at
        # a lower priority (the rig, its X server and the program alike) it
        # takes what the tests beside it leave, rather than slowing them,
        # and plays fewer frames on a busy machine.
        os.nice(NICENESS)
        super().setUp()
        seed = rig.config["soak_seed"]
        self.seed = seed if seed is not None else int(time.time() * 1000) % 1000000007
        self.seconds = float(rig.config["soak_seconds"])
        self.random = random.Random(self.seed)
        os.makedirs(rig.config["out"], exist_ok=True)
        self.log = open(os.path.join(rig.config["out"], "soak.log"), "w")
        self.addCleanup(self.log.close)
        self.note("seed %d" % self.seed)
        print("\nsoak seed %d (--soak-seed %d replays it), %.0f s" % (self.seed, self.seed,
                                                                    self.seconds))
        self.last_shot = None
        self.last_change = time.monotonic()
        self.levels_shown = 0    # the sum of each game's last level: its level starts
        self.fast_seconds = 0.0  # time spent at level 13 and above

    def note(self, text):
        self.log.write("%8.3f %s\n" % (time.monotonic(), text))
        self.log.flush()

    def alive(self):
        """The program runs, and its picture changed within STILL_LIMIT."""
        self.assertTrue(self.prog.running(), "the program ended (seed %d)" % self.seed)
        shot = rig.capture(self.x, self.game)
        now = time.monotonic()
        if shot != self.last_shot:
            self.last_shot = shot
            self.last_change = now
        still = now - self.last_change
        if still > STILL_LIMIT:
            saved = rig.save_failure("soak_still", shot)
            self.fail("the picture held still for %.1f s (seed %d, %s)" % (still, self.seed, saved))
        return shot

    def hold(self, keys, seconds):
        self.note("hold %s %.2f" % ("+".join(keys) or "nothing", seconds))
        end = time.monotonic() + seconds
        if keys:
            rig.key_down(self.x, *keys)
        try:
            while time.monotonic() < end:
                self.alive()
                time.sleep(0.05)
        finally:
            if keys:
                rig.key_up(self.x, *keys)

    def hold_until(self, key, test, what, limit=KEY_LIMIT):
        """Holds key until a capture passes test (checking that the program
        lives on meanwhile); returns that capture."""
        self.note("hold %s until %s" % (key, what))
        deadline = time.monotonic() + limit
        rig.key_down(self.x, key)
        try:
            while True:
                shot = self.alive()
                if test(shot):
                    return shot
                if time.monotonic() > deadline:
                    saved = rig.save_failure("soak_key", shot)
                    self.fail("holding %s never brought %s (seed %d, %s)"
                              % (key, what, self.seed, saved))
                time.sleep(0.005)
        finally:
            rig.key_up(self.x, key)

    def level(self, shot):
        return attract_rig.level_number(shot) if rig.shows_maze(shot) else None

    def next_level(self, before):
        """F5 held until the status row shows a later level than before."""
        shot = self.hold_until("F5", lambda s: (self.level(s) or 0) > before,
                               "a level after %d" % before)
        return self.level(shot)

    def to_fast_level(self):
        """F5 from the attract screen until a level of 0 ms pace starts."""
        shot = self.hold_until("F5", lambda s: (self.level(s) or 0) >= FAST_LEVEL,
                               "level %d" % FAST_LEVEL,
                               limit=KEY_LIMIT + FAST_LEVEL * LEVEL_START_MS / 1000)
        level = self.level(shot)
        self.note("level %d" % level)
        return level

    def play_randomly(self, level, until):
        while time.monotonic() < until:
            roll = self.random.random()
            if roll < 0.02:
                level = self.next_level(level)
                continue
            if roll < 0.16:
                keys = self.random.sample(DIRECTIONS, 2)
            else:
                keys = [self.random.choice(DIRECTIONS)]
            self.hold(keys, min(self.random.uniform(0.05, 0.5), max(0.0, until - time.monotonic())))
            if self.random.random() < 0.3:
                self.hold([], self.random.uniform(0.05, 0.3))
        return level

    def end_game(self):
        """F12 until the attract screen shows, released at once: it starts
        a game if still held when the opening picture's second is over."""
        self.hold_until("F12", lambda s: not rig.shows_maze(s), "the attract screen")
        # a game started again would show its level start instead
        rig.wait_stable(self.x, self.game, lambda s: not rig.shows_maze(s), timeout=10)

    def test_soak(self):
        scratch = tempfile.mkdtemp(prefix="dotwick-soak-")
        self.addCleanup(shutil.rmtree, scratch, True)
        counts_path = os.path.join(scratch, "sleeps")
        sleeps = SleepCounts(counts_path)
        self.addCleanup(sleeps.close)
        env = {"LD_PRELOAD": rig.build_tool("sleep_count", "libsleep_count.so"),
               "DOTWICK_SLEEP_COUNTS": counts_path}
        if rig.config["sanitized"]:
            # the preloaded library comes before the sanitizer's runtime
            env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        soak = rig.fixture("soak.txt")
        maps = {name: soak for name in rig.map_names()}
        self.prog, _, self.game = self.start("dotwick", maps, env=env)
        counts_before = sleeps.counts()
        started = time.monotonic()
        cpu_start = attract_rig.cpu_seconds(self.prog.pid)
        games = max(2, round(self.seconds / GAME_SECONDS))
        # the live heap as the sanitizers count it, else resident memory
        sanitized = rig.config["sanitized"]
        memory_kind = "live heap" if sanitized else "VmRSS"

        def memory_kib():
            return sleeps.live_heap_kib() if sanitized else attract_rig.vm_rss_kib(self.prog.pid)

        memory_start = memory_end = None
        for number in range(games):
            self.note("game %d" % (number + 1))
            level = self.to_fast_level()
            fast_from = time.monotonic()
            if memory_start is None:
                memory_start = memory_kib()
                self.note("%s %d KiB at the start of fast play" % (memory_kind, memory_start))
            self.play_randomly(level, started + self.seconds * (number + 1) / games)
            level = self.level(rig.settle(self.x, self.game, lambda s: self.level(s) is not None,
                                          rig.STATUS_ROW))
            self.levels_shown += level
            memory_end = memory_kib()
            self.note("%s %d KiB at the end of game %d, at level %d"
                      % (memory_kind, memory_end, number + 1, level))
            self.fast_seconds += time.monotonic() - fast_from
            self.end_game()
        wall = time.monotonic() - started
        cpu = attract_rig.cpu_seconds(self.prog.pid) - cpu_start
        fast, slow, level_starts = summary(sleeps.counts(), counts_before)
        figures = ("%.0f s, %d games: %d frames at 0 ms (%.0f a second over %.0f s of fast play), "
                   "%d at slower paces, %d level starts (levels shown %d); %s %d KiB at the start, "
                   "%d KiB at the end; CPU %.1f s (%.0f %% of one core)" % (
                       wall, games, fast, fast / max(self.fast_seconds, 1e-9), self.fast_seconds,
                       slow, level_starts, self.levels_shown, memory_kind, memory_start,
                       memory_end, cpu,
                       100 * cpu / wall))
        print("soak: " + figures)
        self.note(figures)

        self.assertGreater(fast, slow, "most frames were not played at 0 ms: " + figures)
        # no level ends by itself here: each game's levels are F5's doing,
        # and each was started once
        self.assertEqual(level_starts, self.levels_shown, figures)
        if sanitized:
            self.assertGreater(memory_start, 0, "no heap count from the sanitizers' runtime")
        self.assertLessEqual(memory_end - memory_start, MEMORY_SLACK_KIB,
                             "%s grew (seed %d): %s" % (memory_kind, self.seed, figures))
        self.note("Escape")
        with rig.held(self.x, "Escape"):
            status = self.prog.wait(20)
        self.assertEqual(status, 0)
        self.assertEqual(self.prog.stdout().splitlines()[-1], "Closing GFX...done")
        self.assertEqual(self.prog.stderr(), "")


if __name__ == "__main__":
    unittest.main()
