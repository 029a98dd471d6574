#!/usr/bin/python3
"""Runs end-to-end cases against the real programs.

    python3 tests/e2e/run.py --build BUILD_DIR [CASE ...]
    python3 tests/e2e/run.py --build BUILD_DIR --regen     # rewrite golden pictures

CASE is a case file's module name (test_start, test_level_start, ...);
with none given, every tests/e2e/test_*.py runs. The closing line reads
"N passed, N failed" and the status is non-zero on any failure.
"""

import argparse
import glob
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree clean

import rig  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", help="build directory holding dotwick and dotwick_con")
    parser.add_argument("--dotwick", help="the windowed program")
    parser.add_argument("--dotwick-con", help="the console program")
    parser.add_argument("--image-dump", help="the program printing the built-in images "
                        "(default: tests/e2e/image_dump of the windowed program's build)")
    parser.add_argument("--sleep-count", help="the library counting sleeps, for the soak "
                        "(default: tests/e2e/libsleep_count.so of the windowed program's build)")
    parser.add_argument("--sanitized", action="store_true",
                        help="the programs are built with AddressSanitizer and UBSan")
    parser.add_argument("--source", help="the source tree (default: the one holding this file)")
    parser.add_argument("--out", help="where failed captures and diffs are written")
    parser.add_argument("--regen", action="store_true",
                        help="write the golden pictures from the captures instead of comparing")
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()

    if args.build:
        args.build = os.path.abspath(args.build)
        rig.config["dotwick"] = os.path.join(args.build, "dotwick")
        rig.config["dotwick_con"] = os.path.join(args.build, "dotwick_con")
        rig.config["out"] = os.path.join(args.build, "e2e-out")
    for key in ("dotwick", "dotwick_con", "image_dump", "sleep_count", "source", "out"):
        value = getattr(args, key)
        if value:
            rig.config[key] = os.path.abspath(value)
    rig.config["regen"] = args.regen
    rig.config["sanitized"] = rig.config["sanitized"] or args.sanitized

    names = args.cases or sorted(os.path.splitext(os.path.basename(p))[0]
                                 for p in glob.glob(os.path.join(HERE, "test_*.py")))
    suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = max(0, result.testsRun - failed - len(result.skipped))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or result.testsRun == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
