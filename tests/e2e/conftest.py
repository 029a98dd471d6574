"""pytest's view of the end-to-end rig: the command line options that
configure it, fixtures for cases written as functions, and unittest's
subtests reported one by one.

    python3 -m pytest tests/e2e/test_play.py::Levels --build build
    python3 -m pytest tests/e2e --build build --regen      # rewrite golden pictures

--build names the build tree under test; the rig reads the programs' and
helpers' paths from the file it wrote (BUILD/e2e-rig.json).
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# The options, the fixture x and the hooks (rig/runner.py).
from rig.runner import *  # noqa: E402,F401,F403
