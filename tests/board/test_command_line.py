"""dotwick_board's command line: the README's table of limits is the one the
program keeps, a changed limit shows, bad options end with status 2, and a
store inside the pages' folder is refused."""

import os
import subprocess

import pytest

from board_rig import BOUND_SECONDS, pages, rig  # noqa: F401


def run(rig, *args):
    return subprocess.run([rig["board"], *args], capture_output=True, text=True, timeout=BOUND_SECONDS)


def test_the_readme_holds_the_programs_table_of_limits(rig):
    table = run(rig, "--limits").stdout
    with open(os.path.join(rig["source"], "README.md")) as f:
        assert table in f.read()


def test_a_limit_set_on_the_command_line_shows(rig):
    assert "| `name_chars` | 7 |" in run(rig, "--limit", "name_chars=7", "--limits").stdout


@pytest.mark.parametrize("args", [
    ["--listen", "nowhere"], ["--listen", "127.0.0.1:99999"], ["--listen", ":80"], ["--limit", "nosuch=1"],
    ["--limit", "body_bytes=-1"], ["--limit", "body_bytes"], ["--db"], ["--frobnicate"],
])
def test_bad_options_end_with_status_2(rig, args):
    result = run(rig, *args)
    assert result.returncode == 2 and result.stderr.startswith("dotwick_board: ") and result.stdout == ""


def test_a_store_inside_the_pages_folder_is_refused(rig, pages):
    result = run(rig, "--pages", pages, "--db", os.path.join(pages, "maps", "board.sqlite"), "--listen",
                 "127.0.0.1:0")
    assert result.returncode == 1 and "must not be inside" in result.stderr
    assert not os.path.exists(os.path.join(pages, "maps", "board.sqlite"))
