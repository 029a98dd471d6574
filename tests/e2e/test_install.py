"""The installed game: `cmake --install` into a temporary prefix, then the
installed commands started from elsewhere under Xvfb.

The build directory comes from DOTWICK_BUILD (set when the test is
registered), else the folder holding the windowed program.
"""

import configparser
import filecmp
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import rig

BANNER = "Dotwick... Gulpo for Zorbs!"
MAPS = ("map00.txt", "map01.txt", "map02.txt")
WINDOWED = [(600, 400)]


def build_dir():
    return os.environ.get("DOTWICK_BUILD") or os.path.dirname(rig.config["dotwick"])


def install(prefix, destdir=None):
    """Installs the build into prefix (staged under destdir when given)."""
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    done = subprocess.run([os.environ.get("DOTWICK_CMAKE", "cmake"), "--install", build_dir(),
                           "--prefix", prefix], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=120)
    if done.returncode != 0:
        raise AssertionError("cmake --install failed:\n" + done.stdout.decode(errors="replace"))


def read_desktop(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(path)
    return entry["Desktop Entry"]


class Installed:
    """One temporary prefix with a space in its name, installed once for the module."""
    root = None
    prefix = None


def setUpModule():
    Installed.root = tempfile.mkdtemp(prefix="dotwick-install-")
    Installed.prefix = os.path.join(Installed.root, "game prefix")
    install(Installed.prefix)


def tearDownModule():
    shutil.rmtree(Installed.root, ignore_errors=True)


def under(*parts):
    return os.path.join(Installed.prefix, *parts)


class Layout(unittest.TestCase):
    def test_programs_and_launchers_are_executable(self):
        for name in ("dotwick", "dotwick_con"):
            for path in (under("bin", name), under("libexec", "dotwick", name)):
                with self.subTest(path=path):
                    self.assertTrue(os.path.isfile(path) and os.access(path, os.X_OK))
        checker = under("bin", "dotwick_mapcheck")
        self.assertTrue(os.access(checker, os.X_OK))
        sound = subprocess.run([checker, under("share", "dotwick", "map00.txt")],
                               capture_output=True, text=True)
        self.assertEqual(sound.returncode, 0, sound.stdout)

    def test_maps_icon_and_manual_page_are_the_shipped_files(self):
        source = rig.config["source"]
        pairs = [(os.path.join(source, "data", m), under("share", "dotwick", m)) for m in MAPS]
        pairs.append((os.path.join(source, "gfx", "dotwick.xpm"),
                      under("share", "pixmaps", "dotwick.xpm")))
        pairs.append((os.path.join(source, "data", "dotwick.6"),
                      under("share", "man", "man6", "dotwick.6")))
        for shipped, installed in pairs:
            with self.subTest(installed=installed):
                self.assertTrue(filecmp.cmp(shipped, installed, shallow=False))

    def test_console_build_has_its_own_manual_name(self):
        with open(under("share", "man", "man6", "dotwick_con.6")) as f:
            self.assertEqual(f.read().strip(), ".so man6/dotwick.6")

    def test_desktop_entries(self):
        for name, terminal in (("dotwick", "false"), ("dotwick_con", "true")):
            with self.subTest(name=name):
                entry = read_desktop(under("share", "applications", name + ".desktop"))
                self.assertEqual(entry["Type"], "Application")
                self.assertEqual(entry["Exec"], name)
                self.assertEqual(entry["Icon"], "dotwick")
                self.assertEqual(entry["Terminal"], terminal)
                self.assertIn("Game", entry["Categories"].split(";"))


class Launchers(rig.XCase):
    def start(self, launcher, sizes):
        """Starts an installed launcher from an empty working directory of its
        own and waits for a window of one of the sizes; returns both."""
        prog = self.launch(launcher)
        win = rig.wait_for(lambda: next((w for w in rig.windows(self.x)
                                         if (w.width, w.height) in sizes), None),
                           timeout=15, step=0.05, what="the game's window")
        return prog, win

    def console_sizes(self):
        # Its 640 x 480 display of any kind: a window, or the whole X screen.
        return [(640, 480), self.screen]

    def maps_folder_of(self, prog):
        return os.path.realpath("/proc/%d/cwd" % prog.pid)

    def quit_with_escape(self, prog, win):
        """Escape on the attract screen starts a game; held again, it quits."""
        rig.pointer_over(self.x, win)
        rig.press(self.x, "Escape", hold=0.3)
        time.sleep(0.5)
        with rig.held(self.x, "Escape"):
            status = prog.wait(timeout=15)
        return status

    def check_run(self, launcher, sizes, maps_folder):
        prog, win = self.start(launcher, sizes)
        self.assertEqual(self.maps_folder_of(prog), os.path.realpath(maps_folder))
        rig.wait_for(lambda: BANNER in prog.stdout(), what="the banner")
        self.assertEqual(self.quit_with_escape(prog, win), 0)
        self.assertTrue(prog.stdout().startswith(BANNER + "\n"))
        self.assertIn("Closing GFX...done", prog.stdout())
        self.assertNotIn("Error with file", prog.stderr())

    def test_windowed_game_starts_in_its_maps_folder_and_quits_cleanly(self):
        self.check_run(under("bin", "dotwick"), WINDOWED, under("share", "dotwick"))

    def test_console_game_starts_in_its_maps_folder_and_quits_cleanly(self):
        self.check_run(under("bin", "dotwick_con"), self.console_sizes(), under("share", "dotwick"))

    def test_staged_tree_runs_where_it_lies_through_a_link(self):
        # Staged under DESTDIR, the tree is not at its prefix: the launcher
        # must find its folders from its own place, also when reached by a link.
        stage = os.path.join(Installed.root, "stage dir")
        install("/opt/dotwick game", destdir=stage)
        staged = os.path.join(stage, "opt", "dotwick game")
        links = os.path.join(Installed.root, "links")
        os.makedirs(links, exist_ok=True)
        link = os.path.join(links, "dotwick")
        os.symlink(os.path.join(staged, "bin", "dotwick"), link)
        self.check_run(link, WINDOWED, os.path.join(staged, "share", "dotwick"))


if __name__ == "__main__":
    unittest.main()
