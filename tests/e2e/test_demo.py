"""Demos in the real programs: the golden demos (tests/demos) play exactly in
both programs, with no map file beside them; a game recorded with --record,
seeded or not, plays back exactly; a build with one ghost rule changed goes
out of step at the frame where the rule first acts; Escape stops a playback;
bad demo files get one line and status 2 before any display opens, and a
file cut short plays to its last whole frame; a recording killed in level 2
holds all but its last second; the recorded pace and --speed set the
playback's sleeps, as the sleep counter (sleep_count.cpp) counts them."""

import os
import shutil
import signal
import sys
import tempfile
import time

import rig
from test_soak import SleepCounts

sys.path.insert(0, os.path.join(rig.config["source"], "tests", "demos"))
import demofile  # noqa: E402

DEMOS = os.path.join(rig.config["source"], "tests", "demos")
# Recorded on Linux, by the Windows program under Wine (wine_*) and on the
# page (web_*): format 1, and format 2 (v2_*), seeded (--seed) or at --pace 50.
GOLDEN = ("level1.dwd", "level4.dwd", "level14.dwd", "wine_level4.dwd", "web_level4.dwd",
          "v2_seeded_level1.dwd", "v2_paced_level4.dwd", "wine_v2_seeded_level1.dwd",
          "web_v2_seeded_level1.dwd")
PROGRAMS = ("dotwick", "dotwick_con")
# The console program's header: magic, format, version 1.0, the name's length, the name.
CON_HEADER = 8 + 3 + 1 + len("dotwick_con")


def golden_bytes(name):
    with open(os.path.join(DEMOS, name), "rb") as f:
        return f.read()


def played_line(path, text):
    """The line that ends a playback, or None."""
    lines = [line for line in text.splitlines() if line.startswith("Demo %s: " % path)]
    return lines[-1] if lines else None


class GoldenDemo:
    """Mixed into a group of one golden demo: it plays exactly in both
    programs at once, each to its end. A group a demo, so that the demos,
    played at the game's pace, play side by side."""
    demo = ""
    e2e_seconds = 20

    def test_plays_exactly_in_both_programs(self):
        path = os.path.join(DEMOS, self.demo)
        progs = [(which, self.launch(self.program(which), {}, args=["--playdemo", path]))
                 for which in PROGRAMS]
        for which, prog in progs:
            with self.subTest(program=which):
                self.assertEqual(prog.wait(180), 0, prog.stderr())
                line = played_line(path, prog.stdout())
                self.assertIsNotNone(line, prog.stdout())
                self.assertTrue(line.endswith(", played exactly"), line)
                self.assertNotIn("Error with file", prog.stderr())


# One group a golden demo: GoldenDemo_level1, GoldenDemo_level4, ...
for _name in GOLDEN:
    _group = "GoldenDemo_" + os.path.splitext(_name)[0]
    globals()[_group] = type(_group, (GoldenDemo, rig.XCase), {"demo": _name, "__module__": __name__})
del _name, _group


class Golden(rig.XCase):
    """What every golden demo holds, and --timedemo over each."""
    e2e_seconds = 30

    def test_the_format_2_golden_demos_hold_how_they_were_recorded(self):
        # seeded by --seed 20270104 (on the page by ?seed=20270104), or at --pace 50
        for name in GOLDEN:
            demo = demofile.read(os.path.join(DEMOS, name))
            with self.subTest(demo=name):
                self.assertIsNotNone(demo.closed)
                if "v2_" not in name:
                    self.assertEqual(demo.format, 1)
                    continue
                self.assertEqual(demo.format, 2)
                self.assertEqual((demo.seeded, demo.seed), (1, 20270104) if "seeded" in name else (0, 0))
                self.assertEqual(demo.settings, "pace = 50\n" if "paced" in name else "pace = 100\n")

    def test_timedemo_times_each_golden_demo(self):
        for name in GOLDEN:
            path = os.path.join(DEMOS, name)
            for which in PROGRAMS:
                with self.subTest(demo=name, program=which):
                    prog = self.launch(self.program(which), {}, args=["--timedemo", path])
                    self.assertEqual(prog.wait(120), 0, prog.stderr())
                    line = played_line(path, prog.stdout())
                    self.assertRegex(line or "", r": \d+ frames in \d+\.\d{3} s \(\d+ frames/s\)$")


class Recorded(rig.XCase):
    """A game recorded by one program plays exactly in the other, seeded or not."""
    e2e_seconds = 60

    def test_a_recorded_game_plays_back_in_the_other_program(self):
        # Two levels of three dots, eaten by Left, then one that never ends
        # (row.txt keeps a dot out of reach), where F12 ends the game.
        maps = {"map00.txt": rig.fixture("last.txt"), "map01.txt": rig.fixture("last.txt"),
                "map02.txt": rig.fixture("row.txt")}
        for seed in ([], ["--seed", "2147483647"]):
            with self.subTest(seed=seed):
                self.record_and_play_back(maps, seed)

    def record_and_play_back(self, maps, seed):
        prog, display, game = self.start("dotwick", maps, args=["--record", "game.dwd"] + seed)
        recorded = os.path.join(prog.workdir, "game.dwd")
        with rig.held(self.x, "Left"):
            rig.wait_for(lambda: level_starts(recorded) >= 3, 60, step=0.02,
                         what="level 3's start in the recording", x=self.x)
        time.sleep(2)  # past the level start's pause, which reads no key
        rig.press(self.x, "F12", hold=0.3)
        rig.wait_for(lambda: attract_shown(self.x, game), 30, what="the attract screen", x=self.x)
        self.assertTrue(prog.running(), "the program goes on after the recorded game")
        copy = os.path.join(tempfile.mkdtemp(prefix="dotwick-demo-"), "game.dwd")
        self.addCleanup(shutil.rmtree, os.path.dirname(copy), True)
        shutil.copyfile(recorded, copy)
        prog.end()
        demo = demofile.read(copy)
        self.assertEqual((demo.format, demo.seeded, demo.seed), (2, 1, 2147483647) if seed else (2, 0, 0))
        self.assertIsNotNone(demo.closed)
        back = self.launch(self.program("dotwick_con"), {}, args=["--playdemo", copy])
        self.assertEqual(back.wait(120), 0, back.stderr())
        self.assertTrue((played_line(copy, back.stdout()) or "").endswith(", played exactly"),
                        back.stdout())


def level_starts(path):
    """The level records a recording holds so far."""
    return len(demofile.read(path).levels) if os.path.exists(path) else 0


def attract_shown(x, game):
    """The attract screen (no maze) in two captures a second apart."""
    if rig.shows_maze(rig.capture(x, game)):
        return False
    time.sleep(1)
    return not rig.shows_maze(rig.capture(x, game))


class OutOfStep(rig.XCase):
    """The build whose first ghost that would keep its way turns round
    instead says where it turned; the demo is out of step at that frame."""
    e2e_seconds = 20

    def test_a_changed_rule_is_out_of_step_where_it_first_acts(self):
        path = os.path.join(DEMOS, "level1.dwd")
        prog = self.launch(self.program("dotwick_turned"), {}, args=["--timedemo", path])
        self.assertEqual(prog.wait(60), 1, prog.stderr())
        turned = [line for line in prog.stdout().splitlines() if line.startswith("Turned round at")]
        self.assertEqual(len(turned), 1, prog.stdout())
        frame = int(turned[0].split()[-1])
        self.assertEqual(prog.stderr().splitlines(),
                         ["Demo %s: out of step at frame %d (level 1)" % (path, frame)])


class Stopped(rig.XCase):
    """Escape stops a playback in both programs: status 0, its line says where."""
    e2e_seconds = 20

    def test_escape_stops_a_playback(self):
        path = os.path.join(DEMOS, "level1.dwd")  # one long level
        for which in PROGRAMS:
            with self.subTest(which):
                prog, display, game = self.start(which, {}, args=["--playdemo", path])
                rig.wait_for(lambda: rig.shows_maze(rig.capture(self.x, game)), 20,
                             what="the demo's first level", x=self.x)
                time.sleep(2)  # past the level start's pause, which reads no key
                rig.press(self.x, "Escape", hold=0.3)
                self.assertEqual(prog.wait(20), 0, prog.stderr())
                self.assertRegex(played_line(path, prog.stdout()) or "", r": stopped at frame \d+$")


class BadFiles(rig.XCase):
    """Each bad file: one line naming it and the reason, status 2, no banner
    and no window."""
    e2e_seconds = 20

    def bad_files(self, folder):
        sound = golden_bytes("level4.dwd")
        assert sound[CON_HEADER] == 0xF0
        first_frame = CON_HEADER + 5 + 600
        cases = []

        def write(name, data, reason):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            cases.append((path, reason))

        write("map.dwd", rig.fixture("level.txt").encode(), "not a demo file")
        write("newer.dwd", sound[:8] + b"\x03" + sound[9:], "made in a newer demo format")
        write("cut.dwd", sound[:CON_HEADER - 3], "cut short")  # inside the header
        # A quit action (index 5) in the first frame, with frames after it.
        quit_tag = sound[first_frame] - sound[first_frame] % 10 + 5
        write("quit.dwd", sound[:first_frame] + bytes([quit_tag]) + sound[first_frame + 1:],
              "a corrupted frame record")
        frame = sound[first_frame:demofile.Demo(sound).frames[0][2]]
        write("after.dwd", sound + frame, "a corrupted closing record")  # a frame after the closing
        records = sound[CON_HEADER:]
        v2 = b"DOTWDEMO\x02\x01\x00\x0bdotwick_con"
        write("flag.dwd", v2 + b"\x00\x02\x07" + records, "a corrupted header")
        write("lives.dwd", v2 + b"\x0alives = 5\n\x00\x00" + records,
              "a play setting this program does not have")
        write("long_map.dwd", sound[:CON_HEADER + 3] + b"\xd9" + sound[CON_HEADER + 4:],
              "a map record too long")
        write("frame.dwd", sound[:first_frame] + b"\xc8" + sound[first_frame + 1:],
              "a corrupted frame record")
        huge = os.path.join(folder, "huge.dwd")
        with open(huge, "wb") as f:
            f.write(sound)
            f.truncate(65 << 20)  # sparse: past the bound, costing no disk
        cases.append((huge, "too large for a demo"))
        cases.append(("/proc/self/pagemap", "too large for a demo"))  # endless
        os.mkdir(os.path.join(folder, "folder.dwd"))
        cases.append((os.path.join(folder, "folder.dwd"), "cannot be read as a file"))
        fifo = os.path.join(folder, "fifo.dwd")
        os.mkfifo(fifo)
        cases.append((fifo, "cannot be read as a file"))
        cases.append((os.path.join(folder, "missing.dwd"), "cannot be read as a file"))
        return cases

    def test_bad_demo_files_get_one_line_and_status_2(self):
        folder = tempfile.mkdtemp(prefix="dotwick-bad-demos-")
        self.addCleanup(shutil.rmtree, folder, True)
        for path, reason in self.bad_files(folder):
            for which in PROGRAMS:
                for option in ("--playdemo", "--timedemo"):
                    with self.subTest(path=os.path.basename(path), program=which, option=option):
                        prog = self.launch(self.program(which), {}, args=[option, path])
                        self.assertEqual(prog.wait(30), 2)
                        self.assertEqual(prog.stderr(), "Demo %s: %s\n" % (path, reason))
                        self.assertEqual(prog.stdout(), "", "nothing starts: no banner")
                        self.assertEqual(rig.windows(self.x), [], "no window was made")

    def test_a_demo_option_needs_a_file_and_goes_alone_with_record(self):
        for args, named in ((["--speed", "4"], "--speed goes with --playdemo"),
                            (["--playdemo", "a", "--seed", "1"], "--seed does not go with")):
            prog = self.launch(self.program("dotwick"), {}, args=args)
            self.assertEqual(prog.wait(20), 2)
            self.assertIn(named, prog.stderr().splitlines()[0])
        for args, named in ((["--playdemo="], "--playdemo"), (["--record", "a", "--timedemo", "b"], "--record")):
            prog = self.launch(self.program("dotwick"), {}, args=args)
            self.assertEqual(prog.wait(20), 2)
            self.assertIn(named, prog.stderr().splitlines()[0])
            self.assertEqual(rig.windows(self.x), [])


class CutShort(rig.XCase):
    """A file that ends before its closing record plays up to its last whole
    frame, then says so: status 0, in both programs."""
    e2e_seconds = 30

    def test_a_file_cut_short_plays_to_its_last_whole_frame(self):
        sound = golden_bytes("level4.dwd")
        demo = demofile.Demo(sound)
        frames = demo.frames
        third = next(i for i, f in enumerate(frames) if f[0] == 3)  # level 3's first frame
        folder = tempfile.mkdtemp(prefix="dotwick-cut-demos-")
        self.addCleanup(shutil.rmtree, folder, True)
        # (what, bytes kept, whole frames, level); scores are checked against
        # the closing record's where every frame is whole.
        cases = [("in a frame of level 3", frames[third + 1][2] - 2, third + 1, 3),
                 ("after a frame of level 3", frames[third + 1][2], third + 2, 3),
                 ("in level 4's map", frames[-1][2] - 100, len(frames) - 1, 3),
                 ("in the closing record", len(sound) - 1, len(frames), 4)]
        for what, size, whole, level in cases:
            path = os.path.join(folder, what.replace(" ", "_") + ".dwd")
            with open(path, "wb") as f:
                f.write(sound[:size])
            for which in PROGRAMS:
                with self.subTest(what, program=which):
                    prog = self.launch(self.program(which), {}, args=["--timedemo", path])
                    self.assertEqual(prog.wait(60), 0, prog.stderr())
                    line = played_line(path, prog.stdout()) or ""
                    self.assertRegex(line, r": cut short after %d frames \(level %d\), score \d+$"
                                     % (whole, level))
                    if whole == len(frames):
                        self.assertTrue(line.endswith("score %d" % demo.closed[1]), line)
                    self.assertEqual(prog.stderr(), "")


class Killed(rig.XCase):
    """A recording killed with SIGKILL in the middle of level 2 holds every
    frame but those of its last second at most, and plays them exactly."""
    e2e_seconds = 40

    def test_a_recording_killed_in_level_2_plays_up_to_a_second_before_the_kill(self):
        folder = tempfile.mkdtemp(prefix="dotwick-killed-")
        self.addCleanup(shutil.rmtree, folder, True)
        sleeps = SleepCounts(os.path.join(folder, "sleeps"))
        self.addCleanup(sleeps.close)
        env = sleep_counted(sleeps)
        # Level 1's three dots are eaten by Left; level 2 (row.txt) never ends.
        maps = {"map00.txt": rig.fixture("last.txt"), "map01.txt": rig.fixture("row.txt"),
                "map02.txt": rig.fixture("row.txt")}
        prog, display, game = self.start("dotwick_con", maps, env=env, args=["--record", "game.dwd"])
        with rig.held(self.x, "Left"):
            # Level 1's frames sleep 35 ms, level 2's 32 ms: about 3 s into level 2.
            rig.wait_for(lambda: sleeps.counts()[32] >= 90, 60, what="level 2's frames", x=self.x)
        os.kill(prog.pid, signal.SIGSTOP)  # held still while its frames are counted
        counts = sleeps.counts()
        played = counts[35] + counts[32]
        os.kill(prog.pid, signal.SIGKILL)
        prog.wait(10)
        path = os.path.join(folder, "killed.dwd")
        shutil.copyfile(os.path.join(prog.workdir, "game.dwd"), path)
        kept = len(demofile.read(path).frames)
        # A frame sleeps 32 ms or more: a second holds at most 32 of them.
        self.assertLessEqual(kept, played + 1)  # stopped between a frame's write and its sleep
        self.assertGreaterEqual(kept, played - 32, "more than a second's frames lost")
        back = self.launch(self.program("dotwick"), {}, args=["--timedemo", path])
        self.assertEqual(back.wait(60), 0, back.stderr())
        self.assertRegex(played_line(path, back.stdout()) or "",
                         r": cut short after %d frames \(level 2\), score \d+$" % kept)


def sleep_counted(sleeps):
    """The environment that has a program's sleeps counted into sleeps."""
    env = {"LD_PRELOAD": rig.build_tool("sleep_count", "libsleep_count.so"),
           "DOTWICK_SLEEP_COUNTS": sleeps.path}
    if rig.config["sanitized"]:
        env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    return env


class PaceAndSpeed(rig.XCase):
    """A playback sleeps at the recorded pace, each sleep divided by --speed:
    the sleeps counted by length, one a frame and one a level start."""
    e2e_seconds = 40

    def played_sleeps(self, path, args):
        folder = tempfile.mkdtemp(prefix="dotwick-speed-")
        self.addCleanup(shutil.rmtree, folder, True)
        sleeps = SleepCounts(os.path.join(folder, "sleeps"))
        self.addCleanup(sleeps.close)
        prog = self.launch(self.program("dotwick_con"), {}, env=sleep_counted(sleeps),
                           args=["--playdemo", path] + args)
        self.assertEqual(prog.wait(120), 0, prog.stderr())
        self.assertTrue((played_line(path, prog.stdout()) or "").endswith(", played exactly"))
        return sleeps.counts()

    def test_the_recorded_pace_and_the_speed_divide_the_sleeps(self):
        paced = os.path.join(DEMOS, "v2_paced_level4.dwd")  # --pace 50: 70, 64, 56, 48 ms frames
        full = os.path.join(DEMOS, "level4.dwd")            # format 1: 35, 32, 28, 24 ms
        per_level = [sum(1 for f in demofile.read(full).frames if f[0] == level) for level in (1, 2, 3, 4)]
        self.assertEqual(per_level, [sum(1 for f in demofile.read(paced).frames if f[0] == level)
                                     for level in (1, 2, 3, 4)])
        # (demo, options, the frames' sleeps of levels 1 to 4, a level
        # start's). A sleep above 100 ms is taken in 100 ms slices, counted
        # as its whole slices' run and then the rest: 375 ms as 300 and 75.
        cases = [(paced, [], (70, 64, 56, 48), 1500),
                 (full, ["--speed", "4"], (9, 8, 7, 6), 300),               # start 375
                 (paced, ["--speed", "2"], (35, 32, 28, 24), 700),          # start 750
                 (paced, ["--pace", "25"], (40, 28, 12, 96), 1500)]         # 140, 128, 112, 96
        for path, args, frame_ms, start_ms in cases:
            with self.subTest(demo=os.path.basename(path), args=args):
                counts = self.played_sleeps(path, args)
                self.assertEqual([counts[ms] for ms in frame_ms], per_level)
                self.assertEqual(counts[start_ms], 4)
