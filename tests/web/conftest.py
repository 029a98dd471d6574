"""pytest's view of the browser cases: the end-to-end rig's options and
hooks (tests/e2e/rig/runner.py), with the web build under test taken from
the same --build.

    python3 -m pytest tests/web/test_web.py::Play --build=build-web

The web build's e2e-rig.json names it, its output folder and the Linux
build's image_dump (whose folder holds the gfx_probe the probe cases run).
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)

import rig  # noqa: E402
from rig import runner  # noqa: E402
from rig.runner import pytest_addoption, pytest_collection_finish  # noqa: E402,F401
import web_rig  # noqa: E402


def pytest_configure(config):
    runner.pytest_configure(config)
    if not web_rig.config["web"]:
        web_rig.config["web"] = rig.config["build"]
