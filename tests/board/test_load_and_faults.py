"""The board under load and faults, with real games: many clients at once
(every accepted game on the board once, none refused wrongly); the server
killed with SIGKILL in the middle of that load and started again (every
game answered as accepted is kept, and the file passes PRAGMA
integrity_check); a full disk (a small tmpfs) answered with 503 and a
reason, nothing accepted lost. Sizes are small here; bench/board_load.py
measures the full load."""

import os
import signal
import sqlite3
import subprocess
import threading

import pytest

from board_rig import BOUND_SECONDS, Board, demos, pages, read, rig, start_board  # noqa: F401
from load import run_load

UNLIMITED = ("rate_requests=1000000", "address_connections=1000")  # every client is 127.0.0.1


def kept_games(db):
    with sqlite3.connect(db) as conn:
        return dict(conn.execute("SELECT seed, score FROM games").fetchall())


def integrity(db):
    with sqlite3.connect(db) as conn:
        return conn.execute("PRAGMA integrity_check").fetchone()[0]


def test_many_clients_each_game_kept_once(start_board, demos):
    board = start_board(limits=UNLIMITED)
    games = board.dealt_games(demos, range(1000, 1300))
    answers, errors = run_load(board.port, games, clients=10)
    assert errors == []
    assert [a for a in answers if a.status != 200] == []
    kept = kept_games(board.db)
    assert len(kept) == len(games)
    assert kept == {a.seed: a.body["score"] for a in answers}


def test_killed_mid_load_keeps_every_accepted_game(rig, pages, tmp_path, demos):
    board = Board(rig, pages, str(tmp_path), limits=UNLIMITED)
    games = board.dealt_games(demos, range(2000, 2400))
    stop = threading.Event()
    accepted = []
    lock = threading.Lock()

    def on_answer(answer):
        if answer.status == 200:
            with lock:
                accepted.append(answer)
                if len(accepted) == 100:
                    board.proc.send_signal(signal.SIGKILL)
                    stop.set()
    try:
        answers, _ = run_load(board.port, games, clients=10, stop=stop, on_answer=on_answer)
    finally:
        board.proc.kill()
        board.proc.wait()
    assert len(accepted) >= 100
    assert [a for a in answers if a.status not in (200,)] == []
    again = Board(rig, pages, str(tmp_path), db=board.db)
    try:
        kept = kept_games(board.db)
        for answer in accepted:
            assert kept.get(answer.seed) == answer.body["score"]
        assert integrity(board.db) == "ok"
        assert again.lists()["lists"]  # the board serves them again
    finally:
        again.stop()


@pytest.fixture
def small_disk(tmp_path):
    """A 4 MiB tmpfs, taken away after the case."""
    if os.geteuid() != 0:
        pytest.fail("the full-disk case mounts a tmpfs: it runs as root")
    disk = tmp_path / "disk"
    disk.mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", str(disk)], check=True)
    yield disk
    subprocess.run(["umount", "-l", str(disk)], check=True)


def fill(path):
    """Writes path until the disk is full (at most 64 MiB)."""
    with open(path, "wb", buffering=0) as f:  # unbuffered: nothing is left to fail at close
        try:
            for _ in range(1024):
                f.write(b"\0" * 65536)
        except OSError:
            return
    raise AssertionError("the disk did not fill")


def test_a_full_disk_answers_503_and_loses_nothing(rig, pages, tmp_path, demos, small_disk):
    board = Board(rig, pages, str(tmp_path), db=str(small_disk / "board.sqlite"), limits=UNLIMITED)
    try:
        games = board.dealt_games(demos, range(3000, 3200))
        accepted = []
        for seed, data in games[:20]:
            status, answer = board.submit(data, seed)
            assert status == 200, answer
            accepted.append((seed, answer["score"]))
        fill(small_disk / "filler")
        refused = None
        for seed, data in games[20:]:
            status, answer = board.submit(data, seed)
            if status == 503:
                refused = (seed, data)
                assert "disk is full" in answer["reason"]
                break
            assert status == 200, answer
            accepted.append((seed, answer["score"]))
        assert refused is not None
        assert board.request("GET", "/api/board")[0] == 200
        # room again: the refused game's seed was not spent
        os.unlink(small_disk / "filler")
        status, answer = board.submit(refused[1], refused[0])
        assert status == 200, answer
        accepted.append((refused[0], answer["score"]))
    finally:
        board.stop()
    kept = kept_games(board.db)
    assert kept == dict(accepted)
    assert integrity(board.db) == "ok"
