"""Submissions to a real board: a real game is accepted with its replay's
own score and listed; each forgery is refused with its reason, as the
desktop player prints it where the player finds the fault."""

import os

import pytest

from board_rig import demos, pages, read, replay_outcome, rig, start_board  # noqa: F401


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
    (cut_short, "Demo game.dwd: cut short"),
    (not_a_demo, "Demo game.dwd: not a demo file"),
]


def test_a_real_game_is_listed_with_its_replays_score(rig, start_board, demos):
    board = start_board()
    path = demos(1, 1)[0]
    fields = replay_outcome(rig, read(path))
    status, answer = board.submit(read(path), board.seed(), name="Ada")
    assert status == 200, answer
    assert answer["score"] == int(fields[2]) and answer["frames"] == int(fields[1])
    listed = board.lists()
    assert listed["lists"][0]["maze"] == listed["bundled"]
    [entry] = listed["lists"][0]["entries"]
    assert (entry["rank"], entry["name"], entry["score"], entry["level"], entry["pace"]) == \
        (1, "Ada", answer["score"], 1, 100)
    status, _, demo = board.request("GET", "/api/games/%d/demo" % answer["id"])
    assert status == 200 and demo == read(path)


@pytest.mark.parametrize("forge,reason", FORGERIES, ids=[f.__name__ for f, _ in FORGERIES])
def test_a_forgery_is_refused_with_its_reason(rig, start_board, demos, forge, reason):
    board = start_board()
    forged = forge(rig, read(demos(2, 1)[0]))
    status, answer = board.submit(forged, board.seed())
    assert status == 422, answer
    assert answer["reason"].startswith(reason), answer
    assert board.entries() == []


def test_seeds_are_good_once_and_only_when_dealt_within_a_day(rig, start_board, demos, tmp_path):
    clock = tmp_path / "clock"
    clock.write_text("1000000\n")
    board = start_board(clock=str(clock))
    game_a, game_b, game_c = (read(p) for p in demos(3, 3))
    seed = board.seed()
    assert board.submit(game_a, seed)[0] == 200
    status, answer = board.submit(game_b, seed)
    assert (status, answer["reason"]) == (422, "its seed was already used by another game")
    never = (seed + 1) % 2**31
    status, answer = board.submit(game_b, never)
    assert (status, answer["reason"]) == (422, "its seed was never dealt by this board")
    old = board.seed()
    clock.write_text("%d\n" % (1000000 + 86400 + 1))
    status, answer = board.submit(game_c, old)
    assert (status, answer["reason"]) == (422, "its seed is older than a day")
    fresh = board.seed()
    clock.write_text("%d\n" % (1000000 + 2 * 86400))
    assert board.submit(game_c, fresh)[0] == 200
    assert len(board.entries()) == 2


def test_a_game_not_ended_is_refused(rig, start_board, tmp_path):
    board = start_board()
    # level14: thirteen levels, then Escape: a game quit, not ended
    data = read(os.path.join(rig["source"], "tests", "demos", "level14.dwd"))
    status, answer = board.submit(data, board.seed())
    assert (status, answer["reason"]) == (422, "the game did not end")


# Names a player may not take, and names kept as given.
BAD_NAMES = ["", " ", "x" * 21, "a\x00b", "a\nb", "tab\there", "\x1b[31mred", "del\x7f", "\u202eevil",
             "\xc2\x85".encode("latin-1").decode("utf-8")]
GOOD_NAMES = ["x" * 20, "<script>alert(1)</script>"[:20], "O'Neil \"the\" & co", "Zoë ✓", "日本語の名前"]


@pytest.mark.parametrize("name", BAD_NAMES, ids=range(len(BAD_NAMES)))
def test_a_bad_name_is_refused(rig, start_board, demos, name):
    board = start_board()
    status, answer = board.submit(read(demos(6, 1)[0]), board.seed(), name=name)
    assert status == 400 and "name" in answer["reason"]


def test_names_are_kept_as_text(rig, start_board, demos):
    board = start_board()
    for name, path in zip(GOOD_NAMES, demos(10, len(GOOD_NAMES))):
        assert board.submit(read(path), board.seed(), name=name)[0] == 200
    assert sorted(e["name"] for e in board.entries()) == sorted(GOOD_NAMES)
    status, headers, body = board.request("GET", "/api/board")
    assert b"<" not in body and b">" not in body  # escaped in the JSON too
