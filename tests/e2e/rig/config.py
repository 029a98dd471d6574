"""The rig's settings: where the programs of the build under test are, and
how a run goes. One source: the file the build writes (BUILD/e2e-rig.json),
read by configure() from the pytest options that conftest.py defines."""

import json
import os
import tempfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # tests/e2e
GOLDEN_DIR = os.path.join(HERE, "golden")
FIXTURE_DIR = os.path.join(os.path.dirname(HERE), "maps")  # tests/maps, every test map
CONFIG_FILE = "e2e-rig.json"  # in the top of each build tree

config = {
    "tree": "",          # "linux" or "windows": which build the file describes
    "build": "",         # the build tree
    "dotwick": "",       # the windowed program
    "dotwick_con": "",   # the console program
    "image_dump": "",    # see attract_rig.read_images
    "sleep_count": "",   # see test_soak
    "dotwick_turned": "",  # see test_demo
    "sanitized": False,  # built with ASan and UBSan
    "source": os.path.dirname(os.path.dirname(HERE)),
    "out": os.path.join(tempfile.gettempdir(), "dotwick-e2e"),  # failed captures, logs
    "cmake": "cmake",    # the cmake of the build, for the install case
    "regen": False,      # write the golden pictures instead of comparing
    "wine_prefix": "",   # the Windows cases' Wine prefix
    "wine_template": "",  # a ready prefix that new ones are copied from
    "soak_seconds": 120.0,
    "soak_seed": None,
}


def configure(build=None, **options):
    """Reads BUILD/e2e-rig.json into config, then the options given (None
    leaves a setting as it is)."""
    if build:
        path = os.path.join(os.path.abspath(build), CONFIG_FILE)
        if not os.path.isfile(path):
            raise RuntimeError("no %s in %s: configure that build tree with -DBUILD_TESTING=ON"
                               % (CONFIG_FILE, build))
        with open(path) as f:
            config.update(json.load(f))
    for key, value in options.items():
        if key not in config:
            raise KeyError("no rig setting %r" % key)
        if value is not None:
            config[key] = value
