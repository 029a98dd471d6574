"""What a player keeps, on the real programs: with --keep-scores, TOP on
the attract screen shows the kept best from the first picture after a
restart; --scores prints the store; two programs ending games at once keep
both, and one held in its write past the lock's bound keeps nothing and
goes on; a store that cannot be read is named in one line, left byte for
byte and the game plays with TOP 0; a full disk and a read-only folder leave
the old file whole; a kill in the middle of a write leaves the old file.
Hostile files: a link planted as a temporary file, a folder as the lock, a
lock another program holds (waited for about two seconds; a quit signal
during the wait ends the program), the folders and files made for the
player alone, --scores making nothing, a relative HOME, and --record onto
every file a run reads or keeps, or onto a FIFO, refused. The
settings file's lines, its bad lines and the command line over it; --pace
measured by the sleeps' lengths.

A preloaded library (stop_at_sync.cpp) stops a program inside its write of
the scores, after the temporary file is written and before it is synced and
renamed, so that a case can kill it there or hold it there while another
program ends its game. Another (sleep_count.cpp) counts sleeps by length.

Maps (tests/maps/): attract_four.txt, where holding Left eats four dots
(40 points) and nothing else can happen; attract_nine.txt, nine (90).
"""

import glob
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import attract_rig
import rig
import test_play
from attract_rig import opening
from rig.case import _drawn
from test_soak import SleepCounts

SCORES_HEAD = ("dotwick-scores 1\n"
               "# Dotwick's kept scores: the best, then the last games, newest first\n"
               "# (game SCORE LEVEL DATE).\n")
TITLE = "Dotwick... Gulpo for Zorbs!"


def maps(name):
    return rig.level_maps(name)


def scratch(test, prefix):
    folder = tempfile.mkdtemp(prefix="dotwick-%s-" % prefix)
    test.addCleanup(shutil.rmtree, folder, True)
    return folder


def preloaded(library, **extra):
    """The environment that preloads a test library of the build (with the
    sanitizers' runtime told that it comes first no longer)."""
    env = {"LD_PRELOAD": rig.build_tool(library, "lib%s.so" % library)}
    if rig.config["sanitized"]:
        env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    env.update(extra)
    return env


def store_of(data_home):
    return os.path.join(data_home, "dotwick", "scores.txt")


def write_store(data_home, text):
    os.makedirs(os.path.join(data_home, "dotwick"), exist_ok=True)
    with open(store_of(data_home), "w") as f:
        f.write(text)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def game_lines(text):
    """The store's game lines without their dates: (score, level)."""
    return [tuple(int(n) for n in line.split()[1:3])
            for line in text.splitlines() if line.startswith("game ")]


def process_state(pid):
    """The letter /proc gives a process's state: R, S, T (stopped), ..."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def temp_files(data_home):
    """The temporary files beside the store (scores.txt.XXXXXX.new)."""
    return glob.glob(store_of(data_home) + ".*.new")


def has_open(pid, path):
    """True when the process has path open (its lock while it waits for it)."""
    folder = "/proc/%d/fd" % pid
    try:
        names = os.listdir(folder)
    except OSError:
        return False
    for name in names:
        try:
            if os.readlink(os.path.join(folder, name)) == path:
                return True
        except OSError:
            pass
    return False


def busy_line(which, data_home):
    return "%s: scores not kept in %s: another program holds the store\n" % (which, store_of(data_home))


class Keeping(rig.XCase):
    def setUp(self):
        super().setUp()
        self.holds = {}  # each game window's Hold
        self.openings = {}  # each game window's opening seen, while it is the one showing

    def run_on(self, x, which, map_name, data_home, env=None, args=()):
        """Starts a program keeping scores in data_home, on the X server x;
        returns the program and its game window. The opening, shown once, is
        held from the start (rig.Hold) until wait_opening has looked."""
        hold = rig.Hold(asked=True)
        self.addCleanup(hold.close)
        run_env = {"XDG_DATA_HOME": data_home}
        run_env.update(env or {})
        prog = rig.launch(self.program(which), x, maps=maps(map_name), env=hold.env(run_env),
                          args=["--keep-scores"] + list(args))
        self.addCleanup(self._end_and_judge, prog)
        display = rig.find_window(x, *rig.DISPLAY_SIZE[which])
        rig.pointer_over(x, display)
        # keys go to the program once it has set itself up (rig.XCase.start)
        rig.wait_for(lambda: _drawn(rig.capture(x, display)), what="%s's first picture" % which, x=x)
        rig.pointer_over(x, display)
        ox, oy = rig.GAME_ORIGIN[which]
        game = rig.Window(display.id, display.x + ox, display.y + oy, *rig.GAME_SIZE, display.name)
        self.holds[game] = hold
        return prog, game

    def wait_opening(self, x, game, high, score, timeout=20):
        """The opening picture showing high and score, looked at while the
        program is held in its sleep; the one seen already, when the attract
        screen that showed it is still on."""
        want = opening(high, score)
        seen = self.openings.get(game)
        if seen and seen[0] == want:
            return seen[1]
        shot = attract_rig.wait_mono(x, game, want, timeout, hold=self.holds[game])
        self.openings[game] = (want, shot)
        return shot

    def play_and_end(self, x, game, high, last, score):
        """From the attract screen showing high and last: a game of score
        points (holding Left), ended with F12; the opening after it is held
        for wait_opening."""
        first = opening(high, last)
        self.wait_opening(x, game, high, last)
        rig.wait_for(lambda: attract_rig.mono_of(rig.capture(x, game)) != first, timeout=5,
                     what="the animation")
        rig.press(x, "Left", hold=0.2)
        rig.settle(x, game, lambda s: attract_rig.status_shows(s, score, 3, 1), rig.STATUS_ROW)
        del self.openings[game]
        self.holds[game].arm()  # the opening after the game, shown once
        rig.press(x, "F12", hold=0.2)

    def quit(self, x, prog):
        with rig.held(x, "Escape"):
            self.assertEqual(prog.wait(20), 0)


class TopAfterRestart(Keeping):
    e2e_seconds = 25

    def test_top_shows_the_kept_best_from_the_first_picture(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                home = scratch(self, "data")
                prog, game = self.run_on(self.x, which, "attract_nine.txt", home)
                self.play_and_end(self.x, game, 0, 0, 90)
                self.wait_opening(self.x, game, 90, 90)
                self.quit(self.x, prog)
                self.assertEqual(prog.stderr(), "")
                text = read_bytes(store_of(home)).decode()
                self.assertTrue(text.startswith(SCORES_HEAD + "best 90\n"), text)
                self.assertEqual(game_lines(text), [(90, 1)])

                prog, game = self.run_on(self.x, which, "attract_four.txt", home)
                shot = self.wait_opening(self.x, game, 90, 0)
                self.assertFalse(rig.is_black(shot, (0, 20, 600, 10)), "TOP's digits show")
                self.play_and_end(self.x, game, 90, 0, 40)
                self.wait_opening(self.x, game, 90, 40)
                self.quit(self.x, prog)
                self.assertEqual(game_lines(read_bytes(store_of(home)).decode()), [(40, 1), (90, 1)])


class ScoresOption(Keeping):
    def test_scores_prints_the_best_and_the_last_games(self):
        home = scratch(self, "data")
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog = self.launch(self.program(which), with_display=False,
                                   env={"XDG_DATA_HOME": home}, args=["--scores"])
                self.assertEqual(prog.wait(20), 0)
                self.assertEqual(prog.stdout(), "Best score: 0\nNo games kept yet.\n")
                write_store(home, "dotwick-scores 1\nbest 1230\ngame 40 1 2026-12-21\n"
                                  "game 1230 4 2026-11-30\n")
                prog = self.launch(self.program(which), with_display=False,
                                   env={"XDG_DATA_HOME": home}, args=["--scores"])
                self.assertEqual(prog.wait(20), 0)
                self.assertEqual(prog.stdout(), "Best score: 1230\nLast games, newest first:\n"
                                 "  2026-12-21  level 1  score 40\n"
                                 "  2026-11-30  level 4  score 1230\n")
                self.assertEqual(prog.stderr(), "")
                os.remove(store_of(home))


class SameMoment(Keeping):
    e2e_seconds = 30

    def test_a_program_held_in_its_write_holds_the_other_only_two_seconds(self):
        home = scratch(self, "data")
        second_x = rig.start_x(*self.screen)
        self.addCleanup(second_x.stop)
        stop = preloaded("stop_at_sync")
        first, first_game = self.run_on(self.x, "dotwick", "attract_four.txt", home, env=stop)
        # the first is held inside its write, the lock taken
        self.play_and_end(self.x, first_game, 0, 0, 40)
        rig.wait_for(lambda: process_state(first.pid) == "T", what="the first program to stop in its write")
        self.assertFalse(os.path.exists(store_of(home)))
        # the second ends its game meanwhile, waits, gives up and goes on
        second, second_game = self.run_on(second_x, "dotwick_con", "attract_nine.txt", home)
        self.play_and_end(second_x, second_game, 0, 0, 90)
        line = busy_line("dotwick_con", home)
        rig.wait_for(lambda: second.stderr() == line, what="the line " + line.strip())
        self.wait_opening(second_x, second_game, 90, 90)
        self.assertFalse(os.path.exists(store_of(home)), "nothing written without the lock")
        os.kill(first.pid, signal.SIGCONT)
        self.wait_opening(self.x, first_game, 40, 40)
        self.assertEqual(game_lines(read_bytes(store_of(home)).decode()), [(40, 1)])
        # the lock free again, the second's next game is kept beside the first's
        self.play_and_end(second_x, second_game, 90, 90, 90)
        self.wait_opening(second_x, second_game, 90, 90)
        rig.wait_for(lambda: len(game_lines(read_bytes(store_of(home)).decode())) == 2,
                     what="the second game kept")
        text = read_bytes(store_of(home)).decode()
        self.assertEqual(game_lines(text), [(90, 1), (40, 1)], text)
        self.assertIn("\nbest 90\n", text)
        self.quit(self.x, first)
        self.quit(second_x, second)
        self.assertEqual(second.stderr(), line, "one line")


class KilledInAWrite(Keeping):
    e2e_seconds = 15

    def test_a_kill_in_the_middle_of_a_write_leaves_the_old_file(self):
        home = scratch(self, "data")
        old = "dotwick-scores 1\nbest 500\ngame 500 2 2026-12-20\n"
        write_store(home, old)
        env = preloaded("stop_at_sync", DOTWICK_STOP_HALF="1")
        prog, game = self.run_on(self.x, "dotwick", "attract_four.txt", home, env=env)
        self.play_and_end(self.x, game, 500, 0, 40)
        rig.wait_for(lambda: process_state(prog.pid) == "T", what="the program to stop in its write")
        (temp,) = temp_files(home)
        half = read_bytes(temp)
        self.assertTrue(half and not half.endswith(b"\n"), half)  # a half file
        os.kill(prog.pid, signal.SIGKILL)
        prog.wait(20)
        self.assertEqual(read_bytes(store_of(home)), old.encode())
        prog, game = self.run_on(self.x, "dotwick", "attract_four.txt", home)
        self.wait_opening(self.x, game, 500, 0)
        self.quit(self.x, prog)
        self.assertEqual(prog.stderr(), "")


# Stores that cannot be read: how each is made, and the reason its line gives.
def _newer(path):
    with open(path, "w") as f:
        f.write("dotwick-scores 7\nbest 999\n")


def _corrupt(path):
    with open(path, "w") as f:
        f.write("dotwick-scores 1\nbest lots\n")


UNREADABLE = (
    ("newer", _newer, "written by a newer version of the game (version 7)"),
    ("corrupt", _corrupt, "line 2 is not understood"),
    ("folder", os.mkdir, "a folder, not a file"),
    ("fifo", os.mkfifo, "not a plain file"),
)


def what_is(path):
    """A path's kind and, for a file, its bytes."""
    if os.path.isfile(path):
        return read_bytes(path)
    return os.stat(path).st_mode


class Unreadable(Keeping):
    e2e_seconds = 30

    def test_an_unreadable_store_is_named_left_alone_and_the_game_plays(self):
        for name, make, why in UNREADABLE:
            with self.subTest(name):
                home = scratch(self, "data")
                os.makedirs(os.path.join(home, "dotwick"))
                make(store_of(home))
                before = what_is(store_of(home))
                prog, game = self.run_on(self.x, "dotwick_con", "attract_four.txt", home)
                self.wait_opening(self.x, game, 0, 0)
                line = "dotwick_con: scores file %s left as it is: %s\n" % (store_of(home), why)
                rig.wait_for(lambda: prog.stderr() == line, what="the line " + line.strip())
                self.play_and_end(self.x, game, 0, 0, 40)
                self.wait_opening(self.x, game, 40, 40)
                self.quit(self.x, prog)
                self.assertEqual(prog.stderr(), line, "one line")
                self.assertEqual(what_is(store_of(home)), before)
                self.assertEqual(sorted(os.listdir(os.path.join(home, "dotwick"))), ["scores.txt"])


class FailedWrite(Keeping):
    e2e_seconds = 20
    OLD = "dotwick-scores 1\nbest 500\ngame 500 2 2026-12-20\n"

    def mounted(self, options):
        """A small tmpfs of its own; skips where mounting is refused."""
        folder = scratch(self, "mount")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            self.skipTest("mounting a tmpfs was refused: " + done.stdout.decode().strip())
        self.addCleanup(subprocess.run, ["umount", "-l", folder])
        return folder

    def check_old_file_stays(self, home, reason):
        """The game ends, one line gives the reason the store was not kept,
        and the old store stays byte for byte."""
        prog, game = self.run_on(self.x, "dotwick", "attract_four.txt", home)
        self.play_and_end(self.x, game, 500, 0, 40)
        line = "dotwick: scores not kept in %s: %s\n" % (store_of(home), reason)
        rig.wait_for(lambda: prog.stderr() == line, what="the line " + line.strip())
        self.wait_opening(self.x, game, 500, 40)  # the game goes on
        self.quit(self.x, prog)
        self.assertEqual(read_bytes(store_of(home)), self.OLD.encode())
        self.assertEqual(temp_files(home), [])

    def test_a_full_disk_leaves_the_old_file_whole(self):
        home = self.mounted("size=64k")
        write_store(home, self.OLD)
        with open(store_of(home) + ".lock", "w"):
            pass
        try:
            with open(os.path.join(home, "filler"), "wb") as f:
                while True:
                    f.write(b"\0" * 4096)
                    f.flush()
        except OSError:
            pass
        self.check_old_file_stays(home, "No space left on device")

    def test_a_read_only_folder_leaves_the_old_file_whole(self):
        home = self.mounted("size=64k")
        write_store(home, self.OLD)
        done = subprocess.run(["mount", "-o", "remount,ro", home])
        self.assertEqual(done.returncode, 0)
        self.check_old_file_stays(home, "the lock file %s.lock cannot be used: Read-only file system"
                                  % store_of(home))


class Hostile(Keeping):
    """Round four's planted files and held locks, on the real programs."""
    e2e_seconds = 40
    OLD = "dotwick-scores 1\nbest 500\ngame 500 2 2026-12-20\n"

    def hold_lock(self, home):
        """Another program holding a shared lock on the store's lock file."""
        holder = subprocess.Popen(["flock", "-s", store_of(home) + ".lock", "-c", "echo held; exec sleep 120"],
                                  stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline(), b"held\n")
        return holder

    def test_a_link_planted_as_the_temporary_file_is_not_followed(self):
        home = scratch(self, "data")
        write_store(home, self.OLD)
        elsewhere = os.path.join(scratch(self, "elsewhere"), "notes.txt")
        with open(elsewhere, "w") as f:
            f.write("the player's notes\n")
        os.symlink(elsewhere, store_of(home) + ".new")
        prog, game = self.run_on(self.x, "dotwick", "attract_four.txt", home)
        self.play_and_end(self.x, game, 500, 0, 40)
        self.wait_opening(self.x, game, 500, 40)
        rig.wait_for(lambda: len(game_lines(read_bytes(store_of(home)).decode())) == 2, what="the game kept")
        self.quit(self.x, prog)
        self.assertEqual(prog.stderr(), "")
        self.assertEqual(read_bytes(elsewhere), b"the player's notes\n")
        self.assertTrue(os.path.islink(store_of(home) + ".new"))
        self.assertFalse(os.path.islink(store_of(home)))
        self.assertEqual(game_lines(read_bytes(store_of(home)).decode()), [(40, 1), (500, 2)])

    def test_a_folder_as_the_lock_keeps_nothing_and_the_game_goes_on(self):
        home = scratch(self, "data")
        write_store(home, self.OLD)
        os.mkdir(store_of(home) + ".lock")
        prog, game = self.run_on(self.x, "dotwick_con", "attract_four.txt", home)
        self.play_and_end(self.x, game, 500, 0, 40)
        line = "dotwick_con: scores not kept in %s: the lock file %s.lock cannot be used: Is a directory\n" % (
            store_of(home), store_of(home))
        rig.wait_for(lambda: prog.stderr() == line, what="the line " + line.strip())
        self.wait_opening(self.x, game, 500, 40)
        self.quit(self.x, prog)
        self.assertEqual(prog.stderr(), line)
        self.assertEqual(read_bytes(store_of(home)), self.OLD.encode())

    def test_a_held_lock_is_waited_for_a_bounded_time_and_the_game_goes_on(self):
        home = scratch(self, "data")
        write_store(home, self.OLD)
        self.hold_lock(home)
        prog, game = self.run_on(self.x, "dotwick", "attract_four.txt", home)
        self.play_and_end(self.x, game, 500, 0, 40)
        line = busy_line("dotwick", home)
        rig.wait_for(lambda: prog.stderr() == line, what="the line " + line.strip())
        self.wait_opening(self.x, game, 500, 40)
        self.quit(self.x, prog)
        self.assertEqual(prog.stderr(), line)
        self.assertEqual(read_bytes(store_of(home)), self.OLD.encode())
        self.assertEqual(temp_files(home), [])

    def test_a_quit_signal_while_waiting_for_the_lock_ends_the_program(self):
        home = scratch(self, "data")
        write_store(home, self.OLD)
        self.hold_lock(home)
        prog, game = self.run_on(self.x, "dotwick", "attract_four.txt", home)
        lock = store_of(home) + ".lock"
        # A game's end starts the wait; one missed (the two seconds went by
        # unseen) is tried again with the next game.
        for tries in range(3):
            self.play_and_end(self.x, game, 500, 0 if tries == 0 else 40, 40)
            seen = rig.wait_for(lambda: "wait" if has_open(prog.pid, lock) else
                                ("missed" if prog.stderr().count("holds the store") > tries else None),
                                step=0.01, what="the program to wait for the lock")
            if seen == "wait":
                break
            self.wait_opening(self.x, game, 500, 40)
        self.assertEqual(seen, "wait", "the wait was seen")
        self.holds[game].end()  # the opening after the wait is not held: the program ends
        os.kill(prog.pid, signal.SIGTERM)
        self.assertEqual(prog.wait(20), -signal.SIGTERM)
        self.assertEqual(read_bytes(store_of(home)), self.OLD.encode())

    def test_folders_and_files_made_are_the_players_alone(self):
        top = os.path.join(scratch(self, "data"), "new")
        home = os.path.join(top, "deeper")
        old_mask = os.umask(0o022)
        self.addCleanup(os.umask, old_mask)
        prog, game = self.run_on(self.x, "dotwick", "attract_four.txt", home)
        self.play_and_end(self.x, game, 0, 0, 40)
        self.wait_opening(self.x, game, 40, 40)
        self.quit(self.x, prog)
        modes = {path: oct(os.stat(path).st_mode & 0o777)
                 for path in (top, home, os.path.dirname(store_of(home)), store_of(home), store_of(home) + ".lock")}
        self.assertEqual(modes, {top: "0o700", home: "0o700", os.path.dirname(store_of(home)): "0o700",
                                 store_of(home): "0o600", store_of(home) + ".lock": "0o600"})


class Reading(Keeping):
    """What only reads makes nothing; a relative HOME names no folder."""

    def test_scores_makes_no_folder(self):
        home = os.path.join(scratch(self, "data"), "missing")
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog = self.launch(self.program(which), with_display=False, env={"XDG_DATA_HOME": home},
                                   args=["--scores"])
                self.assertEqual(prog.wait(20), 0)
                self.assertEqual(prog.stdout(), "Best score: 0\nNo games kept yet.\n")
                self.assertFalse(os.path.exists(home))

    def test_a_relative_home_is_no_home(self):
        # The working folder holds what a relative HOME would name there.
        plant = ("mkdir -p rel/.local/share/dotwick rel/.config/dotwick && "
                 "printf 'dotwick-scores 1\\nbest 1230\\n' > rel/.local/share/dotwick/scores.txt && "
                 "printf 'no-such = 1\\n' > rel/.config/dotwick/dotwick.conf && exec \"$0\" \"$@\"")
        prog = self.launch(self.program("dotwick"), with_display=False, prefix=("sh", "-c", plant),
                           env={"HOME": "rel", "XDG_DATA_HOME": "", "XDG_CONFIG_HOME": ""}, args=["--scores"])
        self.assertEqual(prog.wait(20), 0)
        self.assertEqual((prog.stdout(), prog.stderr()), ("Best score: 0\nNo games kept yet.\n", ""))


# --record onto the files a run reads or keeps: (case, set-up in folder
# that returns the arguments and the file the line names, why).
def _map_here(folder):
    return [], "map00.txt", "it is the map map00.txt the game reads"


def _map_of_maps(folder):
    return ["--maps", folder], os.path.join(folder, "map01.txt"), \
        "it is the map %s the game reads" % os.path.join(folder, "map01.txt")


def _map_by_link(folder):
    link = os.path.join(folder, "game.dwd")
    os.symlink(os.path.join(folder, "map02.txt"), link)
    return ["--maps", folder], link, "it is the map %s the game reads" % os.path.join(folder, "map02.txt")


def _store(folder):
    return [], store_of(folder), "it is the kept scores"


def _store_by_hard_link(folder):
    os.link(store_of(folder), os.path.join(folder, "hard.dwd"))
    return [], os.path.join(folder, "hard.dwd"), "it is the kept scores"


def _store_by_link_to_folder(folder):
    os.symlink(os.path.dirname(store_of(folder)), os.path.join(folder, "kept"))
    return [], os.path.join(folder, "kept", "scores.txt"), "it is the kept scores"


def _lock(folder):
    return [], store_of(folder) + ".lock", "it is one of the kept scores' own files"


def _temp(folder):
    return [], store_of(folder) + ".Ab12Cd.new", "it is one of the kept scores' own files"


def _settings(folder):
    return [], os.path.join(folder, "dotwick", "dotwick.conf"), "it is the settings file"


def _named_settings(folder):
    named = os.path.join(folder, "my.conf")
    with open(named, "w") as f:
        f.write("pace = 50\n")
    return ["--config", named], named, "it is the settings file"


def _fifo(folder):
    fifo = os.path.join(folder, "fifo.dwd")
    os.mkfifo(fifo)
    return [], fifo, "it is neither a plain file nor a new name"


def _folder(folder):
    return [], folder, "it is neither a plain file nor a new name"


RECORD_TARGETS = (
    ("a map of the working folder", _map_here), ("a map of --maps", _map_of_maps),
    ("a map through a link", _map_by_link), ("the store", _store),
    ("the store by a hard link", _store_by_hard_link), ("the store through a folder's link", _store_by_link_to_folder),
    ("the store's lock", _lock), ("a temporary file of the store", _temp),
    ("the settings file", _settings), ("the settings file --config names", _named_settings),
    ("a FIFO", _fifo), ("a folder", _folder),
)


class RecordTargets(Keeping):
    def test_record_onto_a_file_the_run_reads_or_keeps_is_refused_before_a_display(self):
        for name, make in RECORD_TARGETS:
            for which in ("dotwick", "dotwick_con"):
                with self.subTest(name, which=which):
                    folder = scratch(self, "record")
                    for map_name, text in maps("attract_four.txt").items():
                        with open(os.path.join(folder, map_name), "w") as f:
                            f.write(text)
                    write_store(folder, "dotwick-scores 1\nbest 500\n")
                    os.makedirs(os.path.join(folder, "dotwick"), exist_ok=True)
                    with open(os.path.join(folder, "dotwick", "dotwick.conf"), "w") as f:
                        f.write("pace = 75\n")
                    with open(store_of(folder) + ".lock", "w"):
                        pass
                    args, target, why = make(folder)
                    files = {path: read_bytes(path) for path in glob.glob(os.path.join(folder, "**"), recursive=True)
                             if os.path.isfile(path) and not os.path.islink(path)}
                    prog = self.launch(self.program(which), with_display=False, maps=maps("attract_four.txt"),
                                       env={"XDG_DATA_HOME": folder, "XDG_CONFIG_HOME": folder},
                                       args=args + ["--keep-scores", "--record", target])
                    self.assertEqual(prog.wait(20), 2)
                    self.assertEqual((prog.stdout(), prog.stderr()),
                                     ("", "Demo %s: cannot be recorded: %s\n" % (target, why)))
                    self.assertEqual({path: read_bytes(path) for path in files}, files)


class Settings(Keeping):
    e2e_seconds = 20

    def start_counted(self, which, config, args=()):
        folder = scratch(self, "settings")
        self.sleeps = SleepCounts(os.path.join(folder, "sleeps"))
        self.addCleanup(self.sleeps.close)
        os.makedirs(os.path.join(folder, "dotwick"))
        path = os.path.join(folder, "dotwick", "dotwick.conf")
        with open(path, "w") as f:
            f.write(config)
        env = preloaded("sleep_count", DOTWICK_SLEEP_COUNTS=self.sleeps.path, XDG_CONFIG_HOME=folder)
        prog, display, game = self.start(which, maps("row.txt"), env=env, args=args)
        return prog, display, game, path

    def frames_at(self, game, sleep_ms):
        """Plays until frames sleep sleep_ms; no frame sleeps another length."""
        self.level_start(game)
        rig.wait_for(lambda: self.sleeps.counts()[sleep_ms] >= 5, what="frames of %d ms" % sleep_ms)
        counts = self.sleeps.counts()
        others = [ms for ms in (35, 70) if ms != sleep_ms and counts[ms]]
        self.assertEqual(others, [], "no frame of another pace")

    def test_pace_doubles_the_frame_sleep_and_shows_in_the_windowed_title(self):
        for which, pace, sleep_ms, title in (
                ("dotwick", "100", 35, TITLE), ("dotwick", "50", 70, TITLE + " (pace 50%)"),
                ("dotwick_con", "50", 70, None)):
            with self.subTest(which=which, pace=pace):
                prog, display, game, _ = self.start_counted(which, "", args=["--pace", pace])
                self.frames_at(game, sleep_ms)
                names = [w.name for w in rig.windows(self.x)]
                if title:
                    self.assertIn(title, names)
                else:  # the console program's title line stays
                    self.assertFalse([n for n in names if n and "pace" in n], names)
                prog.end()

    def test_a_bad_line_is_named_and_the_command_line_wins(self):
        config = "# mine\npace = 50\nzoom = 9\n"
        prog, display, game, path = self.start_counted("dotwick_con", config)
        self.assertEqual(prog.stderr(), "dotwick_con: %s:3: zoom takes 1 to 8 or auto, not '9'; "
                         "the line is ignored\n" % path)
        self.frames_at(game, 70)
        prog.end()
        prog, display, game, path = self.start_counted("dotwick_con", config, args=["--pace=100"])
        self.frames_at(game, 35)
        prog.end()


AZERTY = "# the AZERTY set\nup = Z UP\nleft = Q LEFT\ndown = S DOWN\nright = D RIGHT\n"


class RemappedRoutes(test_play.HeldKeyRoutes):
    """The held-key routes of test_play with the AZERTY set in the settings
    file: Z and Q steer up and left, and W and A no longer steer."""

    e2e_seconds = 30

    def start(self, which, maps, **kw):
        folder = scratch(self, "keys")
        os.makedirs(os.path.join(folder, "dotwick"))
        self.conf_path = os.path.join(folder, "dotwick", "dotwick.conf")
        with open(self.conf_path, "w") as f:
            f.write(self.config)
        kw["env"] = dict(kw.get("env") or {}, XDG_CONFIG_HOME=folder)
        self.prog, display, game = super().start(which, maps, **kw)
        return self.prog, display, game

    def test_held_key_takes_the_player_along_its_route(self):
        self.config = AZERTY
        for key, route in (("z", "up"), ("q", "left"), ("Up", "up"), ("d", "right")):
            with self.subTest(key=key):
                self.run_route(key, *test_play.ROUTES[route])
                self.assertEqual(self.prog.stderr(), "")

    def test_a_key_of_another_action_is_refused_and_the_default_stays(self):
        self.config = "pause = W\n"
        self.run_route("w", *test_play.ROUTES["up"])
        self.assertEqual(self.prog.stderr(), "dotwick: %s:1: key W is already a key of up: a key "
                         "serves one action; the line is ignored\n" % self.conf_path)


if __name__ == "__main__":
    unittest.main()
