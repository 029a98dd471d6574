#!/usr/bin/python3
"""Runs the web cases: the built page in headless Chromium.

    python3 tests/web/run_web.py --web build-web --image-dump PATH [CASE ...]
    python3 tests/web/run_web.py --list      # the groups, one a line, for CTest

CASE is test_web, test_demo or one of their groups (test_web.Play, ...); with none
given, every group runs. The attract case composes its pictures from the
images that the Linux build's image_dump prints (--image-dump, in the Linux
build's tests/e2e/). The closing line reads
"N passed, N failed" and the status is non-zero on any failure.
"""

import argparse
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree clean

import rig  # noqa: E402
import web_rig  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="name the groups of cases and stop")
    parser.add_argument("--web", help="the web build folder (build-web)")
    parser.add_argument("--image-dump", help="the Linux build's tests/e2e/image_dump")
    parser.add_argument("--out", help="where failed captures and diffs are written")
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    if args.list:
        import test_demo
        import test_web
        for module in (test_web, test_demo):
            for name in sorted(n for n, v in vars(module).items()
                               if isinstance(v, type) and issubclass(v, unittest.TestCase)
                               and v.__module__ == module.__name__
                               and unittest.defaultTestLoader.getTestCaseNames(v)):
                print(module.__name__ + "." + name)
        return 0
    if not args.web:
        parser.error("--web names the web build folder")

    web_rig.config["web"] = os.path.abspath(args.web)
    rig.config["source"] = SOURCE
    rig.config["out"] = os.path.abspath(args.out or os.path.join(args.web, "web-out"))
    if args.image_dump:
        rig.config["image_dump"] = os.path.abspath(args.image_dump)
    if not os.path.isfile(rig.config["image_dump"]):
        parser.error("no image_dump at %r: build the Linux tree's test targets and name its "
                     "tests/e2e/image_dump with --image-dump"
                     % rig.config["image_dump"])

    suite = unittest.defaultTestLoader.loadTestsFromNames(args.cases or ["test_web", "test_demo"])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = max(0, result.testsRun - failed - len(result.skipped))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or result.testsRun == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
