"""The board's cases: the rig's settings from the build (--rig)."""


def pytest_addoption(parser):
    parser.addoption("--rig", required=True, help="the build's board-rig.json")
