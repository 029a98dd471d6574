"""Reads a demo file's records for the tests, as far as its bytes go: the
header (format 1 or 2), each level record's level, the whole frames and
their actions, and the closing record when there. A file cut short gives
what it holds up to its last whole record; nothing here refuses a file
(the program does)."""

TAG_LEVEL = 0xF0
TAG_CLOSING = 0xF1
ACTION_KINDS = 10
DRAWS_FOLLOW = 15
QUIT_INDEX = 5  # the quit's index among a frame's actions


class Cut(Exception):
    """The bytes ended inside a record."""


class Demo:
    def __init__(self, data):
        self.data = data
        self.at = 0
        self.settings = ""
        self.seeded = 0
        self.seed = 0
        self.levels = []        # each level record's level, from 1
        self.frames = []        # (level from 1, action index, end offset) of each whole frame
        self.closed = None      # (frames, score) of the closing record
        self.header_end = None
        try:
            self._read()
        except Cut:
            pass

    def _byte(self):
        if self.at >= len(self.data):
            raise Cut()
        self.at += 1
        return self.data[self.at - 1]

    def _varint(self):
        value = 0
        for i in range(5):
            b = self._byte()
            value |= (b & 0x7F) << (7 * i)
            if not b & 0x80:
                return value
        raise ValueError("overlong varint")

    def _take(self, n):
        if len(self.data) - self.at < n:
            raise Cut()
        self.at += n
        return self.data[self.at - n:self.at]

    def _read(self):
        if self._take(8) != b"DOTWDEMO":
            raise ValueError("not a demo")
        self.format = self._varint()
        self._varint(), self._varint()
        self.program = self._take(self._varint()).decode()
        if self.format >= 2:
            self.settings = self._take(self._varint()).decode()
            self.seeded = self._varint()
            self.seed = self._varint()
        self.header_end = self.at
        while True:
            tag = self._byte()
            if tag == TAG_CLOSING:
                self.closed = (self._varint(), self._varint())
                return
            if tag == TAG_LEVEL:
                level = self._varint()
                self._varint()
                self._take(self._varint())
                self.levels.append(level + 1)
                continue
            draws = tag // ACTION_KINDS
            if draws == DRAWS_FOLLOW:
                draws = self._varint()
            for _ in range(draws):
                self._varint()
            self._take(4)
            self.frames.append((self.levels[-1], tag % ACTION_KINDS, self.at))


def read(path):
    with open(path, "rb") as f:
        return Demo(f.read())
