"""pytest's view of the rig, shared by the end-to-end cases' conftest.py
and the browser cases' (tests/web/conftest.py): the command line options
that configure the rig, the fixture for cases written as functions,
unittest's subtests reported one by one, and the listing of the groups of
cases that the build registers (--ctest-groups)."""

import os
import sys

import pytest

import rig


def pytest_addoption(parser):
    group = parser.getgroup("dotwick", "the end-to-end rig")
    group.addoption("--build", help="the build tree under test (holds e2e-rig.json)")
    group.addoption("--regen", action="store_true",
                    help="write the golden pictures from the captures instead of comparing")
    group.addoption("--out", help="where failed captures and logs go "
                    "(default: the build's e2e output folder)")
    group.addoption("--wine-prefix", help="the Wine prefix of the Windows cases")
    group.addoption("--soak-seconds", type=float, help="how long the soak plays (default 120)")
    group.addoption("--soak-seed", type=int, help="the seed of a soak to replay")
    group.addoption("--ctest-groups", action="store_true",
                    help="with --collect-only: list the groups of cases for CTest")


def pytest_configure(config):
    opt = config.option
    rig.configure(opt.build, regen=opt.regen or None,
                  out=os.path.abspath(opt.out) if opt.out else None,
                  wine_prefix=os.path.abspath(opt.wine_prefix) if opt.wine_prefix else None,
                  soak_seconds=opt.soak_seconds, soak_seed=opt.soak_seed)


@pytest.fixture
def x():
    """An X server of the console program's size, stopped afterwards."""
    server = rig.start_x(*rig.XCase.screen)
    yield server
    server.stop()


# unittest's subTest, under pytest 7: each failing subtest is reported and
# the others still run (without this, the first failure would end the test).
try:
    from _pytest.unittest import TestCaseFunction
except ImportError:  # pragma: no cover
    TestCaseFunction = None

if TestCaseFunction is not None and not hasattr(TestCaseFunction, "addSubTest"):
    def _add_sub_test(self, test, subtest, err):
        if err is not None:
            import traceback
            print("\nFAIL in %s:\n%s" % (subtest.id(), "".join(traceback.format_exception(*err))),
                  file=sys.stderr)
            if issubclass(err[0], test.failureException):
                self.addFailure(test, err)
            else:
                self.addError(test, err)
    TestCaseFunction.addSubTest = _add_sub_test
    TestCaseFunction.failfast = False  # asked by unittest after a failed subtest


def pytest_collection_finish(session):
    """With --ctest-groups, prints one line a group of cases (a class, or a
    file's test functions): "GROUP <node id> <seconds> <lock> <slots>
    <sanitized>", which the build turns into CTest entries. A group may say
    how long it lasts (e2e_seconds: the longest start first), name a
    resource it must not share with another group at the same time
    (e2e_lock), ask for more than one of ctest's job slots when it keeps a
    core busy, where the others mostly wait (e2e_slots), and say that a
    sanitized tree has nothing to add to it (e2e_sanitized = False: it
    tries nothing of the tree's own build), so that only the other trees
    register it."""
    if not session.config.option.ctest_groups:
        return
    seen = {}
    for item in session.items:
        file_id = item.nodeid.split("::")[0]
        node = file_id + "::" + item.cls.__name__ if item.cls else file_id

        def declared(name, default):
            return getattr(item.cls, name, getattr(item.module, name, default))
        seen.setdefault(node, (int(declared("e2e_seconds", 0)), declared("e2e_lock", "") or "-",
                               int(declared("e2e_slots", 1)),
                               "yes" if declared("e2e_sanitized", True) else "no"))
    for node, (seconds, lock, slots, sanitized) in seen.items():
        print("GROUP %s %d %s %d %s" % (node, seconds, lock, slots, sanitized))
