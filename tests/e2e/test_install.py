"""The installed game: `cmake --install` into a temporary prefix, then the
installed commands started from elsewhere under Xvfb; the icons, the
AppStream data, uninstalling, and a games layout built on its own.

The build tree, and the cmake that made it, come from the rig's settings.
"""

import configparser
import filecmp
import glob
import os
import shutil
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

import rig

BANNER = rig.BANNER
WINDOWED = [(600, 400)]


def build_dir():
    return rig.config["build"] or os.path.dirname(rig.config["dotwick"])


# Every group installs this build, which rewrites its install_manifest.txt.
e2e_lock = "dotwick_install_manifest"

ICON_SIZES = (32, 48, 64, 128)
# Debian's layout for games, through the standard folder variables.
GAMES_LAYOUT = ("-DCMAKE_INSTALL_BINDIR=games", "-DCMAKE_INSTALL_LIBEXECDIR=lib/games",
                "-DDOTWICK_MAP_DIR=share/games/dotwick")


def cmake(*args, timeout=120, env=None):
    """Runs cmake; fails with its output when it fails."""
    done = subprocess.run([rig.config["cmake"]] + list(args), env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    if done.returncode != 0:
        raise AssertionError("cmake %s failed:\n%s" % (" ".join(args),
                                                      done.stdout.decode(errors="replace")))
    return done.stdout.decode(errors="replace")


def install(prefix, destdir=None, build=None):
    """Installs the build into prefix (staged under destdir when given)."""
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    cmake("--install", build or build_dir(), "--prefix", prefix, env=env)


def files_under(root):
    """Every file and link below root, as paths relative to it."""
    found = set()
    for folder, _dirs, names in os.walk(root):
        found.update(os.path.relpath(os.path.join(folder, n), root) for n in names)
    return found


def read_rgba_png(path):
    """An 8-bit RGBA PNG as rows of RGBA tuples; every chunk's CRC is checked."""
    image = rig.read_png_image(path)
    assert image.colour_type == 6, "%s: not 8-bit RGBA" % path
    return image.rows()


def scaled(picture, size):
    """picture scaled to size x size by nearest neighbour, sampling each pixel's centre."""
    h, w = len(picture), len(picture[0])
    return [[picture[(2 * y + 1) * h // (2 * size)][(2 * x + 1) * w // (2 * size)]
             for x in range(size)] for y in range(size)]


def read_desktop(path, group="Desktop Entry"):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(path)
    return entry[group]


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
        pairs = [(os.path.join(source, "data", m), under("share", "dotwick", m)) for m in rig.map_names()]
        pairs.append((os.path.join(source, "gfx", "dotwick.xpm"),
                      under("share", "pixmaps", "dotwick.xpm")))
        pairs.append((os.path.join(build_dir(), "man", "dotwick.6"),
                      under("share", "man", "man6", "dotwick.6")))
        for shipped, installed in pairs:
            with self.subTest(installed=installed):
                self.assertTrue(filecmp.cmp(shipped, installed, shallow=False))

    def test_console_build_has_its_own_manual_name(self):
        page = under("share", "man", "man6", "dotwick_con.6")
        self.assertEqual(os.readlink(page), "dotwick.6")
        self.assertTrue(filecmp.cmp(page, under("share", "man", "man6", "dotwick.6"), shallow=False))

    def test_manual_pages_of_every_command(self):
        for name in ("dotwick", "dotwick_con", "dotwick_mapcheck"):
            with self.subTest(name=name):
                self.assertTrue(os.access(under("bin", name), os.X_OK))
                self.assertTrue(os.path.isfile(under("share", "man", "man6", name + ".6")))

    def test_theme_icons_are_the_picture_scaled_without_smoothing(self):
        picture = rig.read_xpm(os.path.join(rig.config["source"], "gfx", "dotwick.xpm")).rgba_rows()
        self.assertEqual((len(picture), len(picture[0])), (32, 32))
        for size in ICON_SIZES:
            with self.subTest(size=size):
                icon = read_rgba_png(under("share", "icons", "hicolor", "%dx%d" % (size, size),
                                           "apps", "dotwick.png"))
                self.assertEqual(icon, scaled(picture, size))
        # Transparent, white and black are all that a hard-edged scaling can give.
        self.assertEqual({p for row in icon for p in row},
                         {(0, 0, 0, 0), (255, 255, 255, 255), (0, 0, 0, 255)})

    def test_metainfo_launches_the_desktop_entry_and_shows_the_pictures_of_docs(self):
        paths = glob.glob(under("share", "metainfo", "*.metainfo.xml"))
        self.assertEqual(len(paths), 1, paths)
        component = ElementTree.parse(paths[0]).getroot()
        component_id = component.findtext("id")
        self.assertEqual(os.path.basename(paths[0]), component_id + ".metainfo.xml")
        launchable = component.find("launchable")
        self.assertEqual(launchable.get("type"), "desktop-id")
        self.assertTrue(os.path.isfile(under("share", "applications", launchable.text)))
        self.assertEqual(component.find("releases/release").get("version"), "1.00")
        docs = os.path.join(rig.config["source"], "docs")
        shown = {}
        for image in component.iterfind("screenshots/screenshot/image"):
            self.assertRegex(image.text, r"^https://")
            shown[image.text.rsplit("/", 1)[1]] = (int(image.get("width")), int(image.get("height")))
        self.assertEqual(set(shown), {os.path.basename(p) for p in glob.glob(os.path.join(docs, "*.png"))})
        for name, size in shown.items():
            with self.subTest(screenshot=name):
                picture = rig.read_png(os.path.join(docs, name))
                self.assertEqual((picture.width, picture.height), size)

    def test_desktop_entries(self):
        for name, terminal in (("dotwick", "false"), ("dotwick_con", "true")):
            with self.subTest(name=name):
                entry = read_desktop(under("share", "applications", name + ".desktop"))
                self.assertEqual(entry["Type"], "Application")
                self.assertEqual(entry["Exec"], name + " --zoom auto --keep-scores")
                self.assertEqual(entry["Icon"], "dotwick")
                self.assertEqual(entry["Terminal"], terminal)
                self.assertIn("Game", entry["Categories"].split(";"))
                self.assertEqual(entry["Actions"], "fullscreen;")
                action = read_desktop(under("share", "applications", name + ".desktop"),
                                      "Desktop Action fullscreen")
                self.assertEqual(action["Name"], "Full screen")
                self.assertEqual(action["Exec"], name + " --fullscreen --keep-scores")

    def test_launchers_pass_their_arguments_on(self):
        for name in ("dotwick", "dotwick_con"):
            with self.subTest(name=name):
                done = subprocess.run([under("bin", name), "--version"], capture_output=True,
                                      text=True, timeout=30)
                self.assertEqual((done.returncode, done.stdout), (0, name + " 1.00\n"))


    def test_installed_tree_passes_the_appstream_validator(self):
        # Checks the metadata against the installed desktop entry and icons.
        done = subprocess.run(["appstreamcli", "validate-tree", "--pedantic", "--no-net",
                               Installed.prefix], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotRegex(done.stdout, r"(^|\n)[EWIP]: ")


class Uninstall(unittest.TestCase):
    def test_uninstall_removes_every_installed_file_and_the_games_folders(self):
        root = tempfile.mkdtemp(prefix="dotwick-uninstall-")
        self.addCleanup(shutil.rmtree, root, True)
        prefix = os.path.join(root, "some prefix")
        os.makedirs(os.path.join(prefix, "share", "applications"))
        keep = os.path.join(prefix, "share", "applications", "other.desktop")
        with open(keep, "w") as f:
            f.write("not ours\n")
        install(prefix)
        with open(os.path.join(build_dir(), "install_manifest.txt")) as f:
            manifest = set(f.read().split("\n")) - {""}
        self.assertEqual({os.path.join(prefix, p) for p in files_under(prefix)} - {keep}, manifest)
        cmake("--build", build_dir(), "--target", "uninstall")
        self.assertEqual(files_under(prefix), {"share/applications/other.desktop"})
        for own in (("libexec", "dotwick"), ("share", "dotwick")):
            with self.subTest(folder=own):
                self.assertFalse(os.path.exists(os.path.join(prefix, *own)))
        # Folders that other programs share stay.
        self.assertTrue(os.path.isdir(os.path.join(prefix, "bin")))


class LauncherCase(rig.XCase):
    """Starting installed launchers and checking where they run."""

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

    def working_folder_of(self, prog):
        return os.path.realpath("/proc/%d/cwd" % prog.pid)

    def maps_folder_of(self, prog):
        """The maps' folder the launcher named to the program (DOTWICK_MAPS)."""
        with open("/proc/%d/environ" % prog.pid, "rb") as f:
            env = dict(item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item)
        return env.get(b"DOTWICK_MAPS", b"").decode()

    def quit_with_escape(self, prog, win):
        """Escape on the attract screen starts a game; held again, it quits."""
        rig.pointer_over(self.x, win)
        rig.press(self.x, "Escape", hold=0.3)
        time.sleep(0.5)
        with rig.held(self.x, "Escape"):
            status = prog.wait(timeout=15)
        return status

    def check_run(self, launcher, sizes, maps_folder):
        """The launcher runs the game in the caller's folder, naming the
        installed maps' folder, and the game reads its maps from there."""
        prog, win = self.start(launcher, sizes)
        self.assertEqual(self.working_folder_of(prog), os.path.realpath(prog.workdir))
        self.assertEqual(self.maps_folder_of(prog), os.path.realpath(maps_folder))
        rig.wait_for(lambda: BANNER in prog.stdout(), what="the banner")
        self.assertEqual(self.quit_with_escape(prog, win), 0)
        self.assertTrue(prog.stdout().startswith(BANNER + "\n"))
        self.assertIn("Closing GFX...done", prog.stdout())
        self.assertNotIn("Error with file", prog.stderr())


# Puts a demo and a folder of maps in the caller's folder, then starts the
# command named after it ($0) with its arguments.
CALLERS_FILES = ('mkdir mazes && cp "$DOTWICK_TEST_DEMO" level1.dwd && '
                 'for m in $DOTWICK_TEST_MAP_NAMES; do cp "$DOTWICK_TEST_MAPS/$m" mazes/; done && '
                 'printf "pace = 50\\nno-such = 1\\n" > my.conf && exec "$0" "$@"')


class Launchers(LauncherCase):
    def test_windowed_game_reads_the_installed_maps_in_the_callers_folder(self):
        self.check_run(under("bin", "dotwick"), WINDOWED, under("share", "dotwick"))

    def test_console_game_reads_the_installed_maps_in_the_callers_folder(self):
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

    def launch_with_files(self, args):
        """Starts the installed dotwick in a folder of the caller's own that
        holds level1.dwd, my.conf and mazes/ with the three maps."""
        env = {"DOTWICK_TEST_DEMO": os.path.join(rig.config["source"], "tests", "demos", "level1.dwd"),
               "DOTWICK_TEST_MAPS": os.path.join(rig.config["source"], "data"),
               "DOTWICK_TEST_MAP_NAMES": " ".join(rig.map_names())}
        return self.launch(under("bin", "dotwick"), prefix=("sh", "-c", CALLERS_FILES), env=env,
                           args=args)

    def test_names_on_the_command_line_mean_the_callers_folder(self):
        prog = self.launch_with_files(["--timedemo", "level1.dwd"])
        self.assertEqual(prog.wait(60), 0, prog.stderr())
        self.assertRegex(prog.stdout(), r"\nDemo level1\.dwd: \d+ frames in ")

        prog = self.launch_with_files(["--config", "my.conf", "--maps", "mazes", "--record", "game.dwd"])
        win = rig.wait_for(lambda: next((w for w in rig.windows(self.x) if (w.width, w.height) in WINDOWED),
                                        None), timeout=15, step=0.05, what="the game's window")
        self.assertEqual(self.quit_with_escape(prog, win), 0)
        self.assertEqual(prog.stderr(), "dotwick: my.conf:2: no setting is called 'no-such'; the line is ignored\n")
        with open(os.path.join(prog.workdir, "game.dwd"), "rb") as f:
            self.assertTrue(f.read().startswith(b"DOTWDEMO"), "the demo is in the caller's folder")
        self.assertFalse(os.path.exists(under("share", "dotwick", "game.dwd")))


class GamesLayout(LauncherCase):
    """A tree configured as Debian lays out games: commands in games/, the
    real programs in lib/games/dotwick, the maps in share/games/dotwick."""
    e2e_seconds = 20
    e2e_slots = 2  # it builds a tree of its own
    e2e_sanitized = False  # that tree has no sanitizers, in any tree
    build = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.build = os.path.join(Installed.root, "games build")
        cmake("-S", rig.config["source"], "-B", cls.build, "-DCMAKE_BUILD_TYPE=None",
              *GAMES_LAYOUT)
        # A few jobs only: the other cases may be running beside this one.
        cmake("--build", cls.build, "-j%d" % min(4, len(os.sched_getaffinity(0))), timeout=900)
        cls.prefix = os.path.join(Installed.root, "games prefix")
        install(cls.prefix, build=cls.build)

    def games(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_files_lie_in_the_games_folders(self):
        for name in ("dotwick", "dotwick_con", "dotwick_mapcheck"):
            with self.subTest(name=name):
                self.assertTrue(os.access(self.games("games", name), os.X_OK))
                self.assertFalse(os.path.exists(self.games("bin", name)))
        for name in ("dotwick", "dotwick_con"):
            self.assertTrue(os.access(self.games("lib", "games", "dotwick", name), os.X_OK))
        for name in rig.map_names():
            self.assertTrue(os.path.isfile(self.games("share", "games", "dotwick", name)))
        self.assertFalse(os.path.exists(self.games("libexec")))
        self.assertFalse(os.path.exists(self.games("share", "dotwick")))

    def test_windowed_game_reads_the_installed_maps_in_the_callers_folder(self):
        self.check_run(self.games("games", "dotwick"), WINDOWED,
                       self.games("share", "games", "dotwick"))

    def test_console_game_reads_the_installed_maps_in_the_callers_folder(self):
        self.check_run(self.games("games", "dotwick_con"), self.console_sizes(),
                       self.games("share", "games", "dotwick"))

if __name__ == "__main__":
    unittest.main()
