"""Golden pictures (tests/e2e/golden/NAME.png) and the pictures a failure
leaves in the output folder: NAME.actual.png, and NAME.diff.png where there
is an expected picture."""

import os

from .config import GOLDEN_DIR, config
from .picture import diff_picture, mismatch
from .png import read_png, write_png


def golden(name):
    """The golden picture golden/name.png."""
    return read_png(os.path.join(GOLDEN_DIR, name + ".png"))


def save_failure(name, actual, expected=None):
    """Writes name.actual.png (and name.diff.png) to the output directory."""
    os.makedirs(config["out"], exist_ok=True)
    actual_path = os.path.join(config["out"], name + ".actual.png")
    write_png(actual_path, actual)
    if expected is not None and (actual.width, actual.height) == (expected.width, expected.height):
        write_png(os.path.join(config["out"], name + ".diff.png"), diff_picture(actual, expected))
    return actual_path


_regenerated = set()


def check_golden(test, actual, name):
    """Compares a capture with golden/name.png pixel for pixel; with regen
    set, writes the golden picture instead."""
    path = os.path.join(GOLDEN_DIR, name + ".png")
    if config["regen"] and name not in _regenerated:
        # Written once a run; later captures of the same name compare with it.
        os.makedirs(GOLDEN_DIR, exist_ok=True)
        write_png(path, actual)
        _regenerated.add(name)
        return
    if not os.path.exists(path):
        saved = save_failure(name, actual)
        test.fail("no golden picture %s (actual written to %s)" % (path, saved))
    expected = read_png(path)
    problem = mismatch(actual, expected)
    if problem:
        saved = save_failure(name, actual, expected)
        test.fail("%s differs from its golden picture: %s (see %s)" % (name, problem, saved))


def check_pixels(test, picture, expected, name="pixels"):
    """expected maps (x, y) to (r, g, b); fails listing every wrong pixel."""
    wrong = ["(%d, %d): %s, expected %s" % (px, py, picture.pixel(px, py), tuple(rgb))
             for (px, py), rgb in sorted(expected.items())
             if picture.pixel(px, py) != tuple(rgb)]
    if wrong:
        saved = save_failure(name, picture)
        test.fail("%d wrong pixels (picture in %s):\n  %s" % (len(wrong), saved, "\n  ".join(wrong)))
