"""Submissions to a real board: a real game, played with a seed the board
dealt, is accepted with its replay's own score and listed, in the list of
the whole maze set it names; each forgery is
refused with its reason, as the desktop player prints it where the player
finds the fault, as the board says it otherwise."""

import os
import re
import shutil

import pytest

from board_rig import (ACTION_EXTRA_LIFE, ACTION_NEXT_LEVEL, ACTION_QUIT, demos, pages, read,  # noqa: F401
                       replay_outcome, rig, set_link, start_board)


def varint(value):
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def closing(frames, score):
    return b"\xf1" + varint(frames) + varint(score)


def split_closing(rig, data):
    """The bytes before the closing record, and the replay's frames and score."""
    fields = replay_outcome(rig, data)
    frames, score = int(fields[1]), int(fields[2])
    tail = closing(frames, score)
    assert data.endswith(tail)
    return data[:-len(tail)], frames, score


def raised_score(rig, data):
    body, frames, score = split_closing(rig, data)
    return body + closing(frames, score + 1000)


def changed_check(rig, data):
    body, frames, score = split_closing(rig, data)
    return body[:-1] + bytes([body[-1] ^ 0x01]) + closing(frames, score)


def frame_after_end(rig, data):
    body, frames, score = split_closing(rig, data)
    return body + b"\x00" + body[-4:] + closing(frames + 1, score)


def frame_after_end_unclosed(rig, data):
    body, frames, score = split_closing(rig, data)
    return body + b"\x00" + body[-4:] + closing(frames, score)


def cut_short(rig, data):
    return data[: len(data) // 2]


def not_a_demo(rig, data):
    return b"<html>" + data


# Each forgery of a real game, and the reason the board gives.
FORGERIES = [
    (raised_score, "Demo game.dwd: out of step at frame"),
    (changed_check, "Demo game.dwd: out of step at frame"),
    (frame_after_end, "Demo game.dwd: out of step at frame"),
    (frame_after_end_unclosed, "Demo game.dwd: a corrupted closing record"),
    (cut_short, "the game did not end"),
    (not_a_demo, "Demo game.dwd: not a demo file"),
]


def test_a_real_game_is_listed_with_its_replays_score(rig, start_board, demos):
    board = start_board()
    [(seed, data)] = board.dealt_games(demos, [1])
    fields = replay_outcome(rig, data)
    status, answer = board.submit(data, seed, name="Ada")
    assert status == 200, answer
    assert answer["score"] == int(fields[2]) and answer["frames"] == int(fields[1])
    listed = board.lists()
    assert listed["lists"][0]["maze"] == listed["bundled"]
    [entry] = listed["lists"][0]["entries"]
    assert (entry["rank"], entry["name"], entry["score"], entry["level"], entry["pace"]) == \
        (1, "Ada", answer["score"], 1, 100)
    status, _, demo = board.request("GET", "/api/games/%d/demo" % answer["id"])
    assert status == 200 and demo == data


@pytest.mark.parametrize("forge,reason", FORGERIES, ids=[f.__name__ for f, _ in FORGERIES])
def test_a_forgery_is_refused_with_its_reason(rig, start_board, demos, forge, reason):
    board = start_board()
    [(seed, data)] = board.dealt_games(demos, [2])
    status, answer = board.submit(forge(rig, data), seed)
    assert status == 422, answer
    assert answer["reason"].startswith(reason), answer
    assert board.entries() == []


# Games played with a key the board does not take, or not to their end.
REFUSED_PLAY = [
    (ACTION_NEXT_LEVEL, "it uses a key that changes the game (next level or extra life)"),
    (ACTION_EXTRA_LIFE, "it uses a key that changes the game (next level or extra life)"),
    (ACTION_QUIT, "the game did not end"),
]


@pytest.mark.parametrize("action,reason", REFUSED_PLAY, ids=["F5", "F6", "quit"])
def test_a_game_played_so_is_refused(rig, start_board, demos, action, reason):
    board = start_board()
    [(seed, data)] = board.dealt_games(demos, [3], action=action)
    assert replay_outcome(rig, data)[0] == "0"  # it replays exactly
    status, answer = board.submit(data, seed)
    assert (status, answer["reason"]) == (422, reason)


def test_a_version_1_demo_is_refused(rig, start_board):
    board = start_board()
    data = read(os.path.join(rig["source"], "tests", "demos", "level1.dwd"))
    status, answer = board.submit(data, board.seed())
    assert (status, answer["reason"]) == (422, "made in an older demo format, without a dealt seed")


def test_seeds_are_good_once_only_as_dealt_and_within_a_day(rig, start_board, demos, tmp_path):
    clock = tmp_path / "clock"
    clock.write_text("1000000\n")
    board = start_board(clock=str(clock))
    (seed_a, game_a), (seed_b, game_b), (seed_c, game_c) = board.dealt_games(demos, [4, 5, 6])
    assert board.submit(game_a, seed_a)[0] == 200
    status, answer = board.submit(game_a, seed_a)
    assert (status, answer["reason"]) == (422, "its seed was already used by another game")
    # a game of one dealt seed sent as another's
    status, answer = board.submit(game_b, seed_c)
    assert (status, answer["reason"]) == (422, "its draws were not dealt from the seed it names")
    # a game of a seed never dealt, sent as its own
    never = (seed_a + 1) % 2**31
    [undealt] = demos([(7, never)])
    status, answer = board.submit(undealt, never)
    assert (status, answer["reason"]) == (422, "its seed was never dealt by this board")
    clock.write_text("%d\n" % (1000000 + 86400 + 1))
    status, answer = board.submit(game_b, seed_b)
    assert (status, answer["reason"]) == (422, "its seed is older than a day")
    [(fresh, game_d)] = board.dealt_games(demos, [8])
    clock.write_text("%d\n" % (1000000 + 2 * 86400 + 1))
    assert board.submit(game_d, fresh)[0] == 200
    assert len(board.entries()) == 2


def test_gentler_paces_are_lists_of_their_own(rig, start_board, demos):
    board = start_board()
    for pace, numbers in ((100, [9, 10]), (50, [11]), (75, [12])):
        for seed, data in board.dealt_games(demos, numbers, pace=pace):
            assert board.submit(data, seed)[0] == 200
    lists = board.lists()["lists"]
    assert [(l["pace"], len(l["entries"])) for l in lists] == [(100, 2), (75, 1), (50, 1)]
    assert all(e["pace"] == l["pace"] for l in lists for e in l["entries"])


# Names a player may not take, and names kept as given.
BAD_NAMES = ["", " ", "x" * 21, "a\x00b", "a\nb", "tab\there", "\x1b[31mred", "del\x7f", "\u202eevil",
             "\xc2\x85".encode("latin-1").decode("utf-8")]
GOOD_NAMES = ["x" * 20, "<script>alert(1)</script>"[:20], "O'Neil \"the\" & co", "Zoë ✓", "日本語の名前"]


@pytest.mark.parametrize("name", BAD_NAMES, ids=range(len(BAD_NAMES)))
def test_a_bad_name_is_refused(rig, start_board, demos, name):
    board = start_board()
    [(seed, data)] = board.dealt_games(demos, [13])
    status, answer = board.submit(data, seed, name=name)
    assert status == 400 and "name" in answer["reason"]


def test_names_are_kept_as_text(rig, start_board, demos):
    board = start_board()
    games = board.dealt_games(demos, range(20, 20 + len(GOOD_NAMES)))
    for name, (seed, data) in zip(GOOD_NAMES, games):
        assert board.submit(data, seed, name=name)[0] == 200
    assert sorted(e["name"] for e in board.entries()) == sorted(GOOD_NAMES)
    status, headers, body = board.request("GET", "/api/board")
    assert b"<" not in body and b">" not in body  # escaped in the JSON too


# Replays that cannot finish, by bounds set for the case, and the reason.
FAILED_REPLAYS = [
    ("replay_wall_seconds=0", ("the replay ran out of time",)),
    # In 1 MiB of address space the worker dies loading, or its first block
    # is refused (status 41), as the machine's loader and libraries go.
    ("replay_memory_bytes=1048576", ("the replay failed", "the replay ran out of memory")),
]


@pytest.mark.parametrize("bound,reasons", FAILED_REPLAYS, ids=["time", "memory"])
def test_a_replay_that_fails_refuses_its_game_alone(rig, start_board, demos, bound, reasons):
    board = start_board(limits=(bound,))
    [(seed, data), (other_seed, other)] = board.dealt_games(demos, [30, 31])
    status, answer = board.submit(data, seed)
    assert status == 422 and answer["reason"].startswith(reasons), answer
    assert board.request("GET", "/api/board")[0] == 200
    status, answer = board.submit(other, other_seed)
    assert status == 422 and answer["reason"].startswith(reasons), answer
    # the board went on; with room to replay, the same games are accepted
    board.stop()
    again = start_board(db=board.db)
    assert again.submit(data, seed)[0] == 200
    assert again.submit(other, other_seed)[0] == 200


def maze_folder(rig, folder, order):
    """A folder of the bundled maps in order (map00.txt first): another set."""
    os.makedirs(folder)
    for name, source in zip(("map00.txt", "map01.txt", "map02.txt"), order):
        shutil.copy(os.path.join(rig["source"], "data", source), os.path.join(folder, name))
    return folder


def test_each_maze_set_has_its_own_list_named_by_all_three_maps(rig, start_board, demos, tmp_path):
    # Two sets that share their first maze with the bundled one, and one that does not.
    bundled = os.path.join(rig["source"], "data")
    shared_first = maze_folder(rig, str(tmp_path / "shared"), ("map00.txt", "map02.txt", "map01.txt"))
    other_first = maze_folder(rig, str(tmp_path / "other"), ("map01.txt", "map02.txt", "map00.txt"))
    board = start_board()
    named = {}
    for maps, number in ((shared_first, 40), (other_first, 41), (bundled, 42)):
        [(seed, data)] = board.dealt_games(demos, [number], maps=maps)
        status, answer = board.submit(data, seed, maze_set=set_link(rig, maps) if maps != bundled else None)
        assert status == 200, answer
        named[maps] = answer["maze"]
    assert len(set(named.values())) == 3 and all(re.fullmatch("[0-9a-f]{16}", n) for n in named.values())
    listed = board.lists()
    assert listed["bundled"] == named[bundled]
    assert [(lst["maze"], lst["bundled"]) for lst in listed["lists"]][0] == (named[bundled], True)
    assert sorted(lst["maze"] for lst in listed["lists"]) == sorted(named.values())
    for lst in listed["lists"]:
        assert len(lst["entries"]) == 1
        # the list's set is the one its games named, in the one form
        maps = next(m for m, n in named.items() if n == lst["maze"])
        assert lst["set"] == set_link(rig, maps)


def test_a_game_sent_as_another_set_than_it_played_is_refused(rig, start_board, demos, tmp_path):
    other = maze_folder(rig, str(tmp_path / "other"), ("map01.txt", "map02.txt", "map00.txt"))
    board = start_board()
    [(seed_a, on_bundled), (seed_b, on_other)] = [board.dealt_games(demos, [43])[0],
                                                 board.dealt_games(demos, [44], maps=other)[0]]
    reason = "its mazes are not the maze set it names"
    # the bundled maps' game named as the other set's, the other set's game naming none (the bundled set)
    for data, seed, claimed in ((on_bundled, seed_a, set_link(rig, other)), (on_other, seed_b, None)):
        status, answer = board.submit(data, seed, maze_set=claimed)
        assert (status, answer["reason"]) == (422, reason)
    # a set that is no maze link's
    status, answer = board.submit(on_other, seed_b, maze_set="maze=1.!!")
    assert status == 400 and answer["reason"].startswith("the maze set named cannot be read: the link holds a "
                                                         "character"), answer
    assert board.entries() == []
    # each game, as the set it played, is accepted
    assert board.submit(on_bundled, seed_a)[0] == 200
    assert board.submit(on_other, seed_b, maze_set=set_link(rig, other))[0] == 200
