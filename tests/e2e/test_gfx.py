"""The graphics layer's calls that the game never makes, on the real
library: saving a window under names of any length, a failed save, and
where each build places windows."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

import rig

OUTSIDE = "New Window outside of range"


class Probe(rig.XCase):
    def probe(self, which, name, *corners, make_folders=True):
        """Runs the layer probe of a build in a fresh directory holding the
        folders of name; returns the finished process and the directory."""
        suffix = "_con" if which == "dotwick_con" else ""
        path = os.path.join(os.path.dirname(self.program(which)), "tests", "e2e", "gfx_probe" + suffix)
        work = tempfile.mkdtemp(prefix="dotwick-gfx-")
        self.addCleanup(shutil.rmtree, work, True)
        if make_folders and os.path.dirname(name):
            os.makedirs(os.path.join(work, os.path.dirname(name)))
        done = subprocess.run([path, name] + ["%d,%d" % c for c in corners], cwd=work,
                              env=self.x.env(), capture_output=True, text=True, timeout=30)
        return done, work

    def test_save_writes_name_bmp_for_short_and_long_names(self):
        # The long name runs through two folders to 410 characters and more.
        long_dir = os.path.join("d" * 200, "e" * 200)
        for name in ("shot", os.path.join(long_dir, "shot")):
            with self.subTest(length=len(name)):
                done, work = self.probe("dotwick_con", name, (10, 20))
                self.assertEqual(done.returncode, 0, done.stdout)
                self.assertIn('Now saving "%s.bmp"...done\n' % name, done.stdout)
                with open(os.path.join(work, name + ".bmp"), "rb") as f:
                    header = f.read(26)
                self.assertEqual(header[:2], b"BM")
                self.assertEqual(struct.unpack("<ii", header[18:26]), (40, 30))

    def test_failed_save_says_so_and_returns_non_zero(self):
        done, _ = self.probe("dotwick_con", os.path.join("no such folder", "shot"), (10, 20),
                             make_folders=False)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn('Now saving "no such folder/shot.bmp"...failed done\n', done.stdout)

    def test_console_refuses_corners_off_the_display(self):
        done, _ = self.probe("dotwick_con", "shot", (640, 0), (-1, 0), (0, 480), (600, 400), (639, 479))
        lines = [l for l in done.stdout.splitlines() if l.startswith(("window at", OUTSIDE))]
        self.assertEqual(lines, [
            OUTSIDE, "window at 640,0: none",
            OUTSIDE, "window at -1,0: none",
            OUTSIDE, "window at 0,480: none",
            "window at 600,400: made",
            "window at 639,479: made",
        ])

    def test_windowed_build_puts_every_window_at_the_origin(self):
        done, _ = self.probe("dotwick", "shot", (640, 0), (-1, -1), (10, 20))
        self.assertNotIn(OUTSIDE, done.stdout)
        self.assertEqual([l for l in done.stdout.splitlines() if l.startswith("window at")],
                         ["window at 640,0: made", "window at -1,-1: made", "window at 10,20: made"])


if __name__ == "__main__":
    unittest.main()
