// The maze editor: the three mazes of a set, each drawn by the game's own
// drawing code in the module (maze_picture) and judged by the map checker's
// own code (maze_check) after every change, its lines listed in the
// checker's words and marked on the cells they name. Tools paint a cell
// on a tap or click and a line of cells on a drag, by mouse or touch;
// Mirror paints the other half too. Undo and redo take back and redo one
// stroke at a time. Open reads map files through the page's intake, as the
// game reads them; Save writes the module's map file form; Share and Play
// carry the set in the address's fragment (maze_link.js); on a page a
// board serves, Share also links to the set's own board.
"use strict";

const mazeCanvas = document.getElementById("maze");
const marksCanvas = document.getElementById("marks");
const grid = document.getElementById("grid");
const statusLine = document.getElementById("status");
const verdictList = document.getElementById("verdict");
const openFiles = document.getElementById("open-files");
const shareLine = document.getElementById("share-line");
const shareAddress = document.getElementById("share-address");
const shareBoard = document.getElementById("share-board");

const WIDTH = mazeCanvas.width;
const HEIGHT = mazeCanvas.height;
const HISTORY = 500;  // strokes that can be undone

let module = null;  // the game's module, never run: the page calls its exports
let boardServes = null;  // a promise: whether a board serves the page
let cols = 0, rows = 0, cellSize = 0;
let level = 0;      // the maze shown, 0 .. 2
// The set: for each maze, the name its verdict shows, its map characters
// (cols x rows bytes) and what the reading of its file gave: the cells it
// held (count), the map characters after them (extra) and whether the
// reading stopped at the checker's limit (capped). An edit makes a maze
// whole: every cell its own, nothing after them.
let mazes = [];
const undoStack = [];
const redoStack = [];

function say(text) { statusLine.textContent = text; }

// ---------------------------------------------------------------- the set

const CODE = c => c.charCodeAt(0);

function wholeMaze(name, cells) {
  return { name: name, cells: cells, count: cols * rows, extra: 0, capped: 0 };
}

// A frame of walls round a maze of dots.
function emptyMaze(name) {
  const cells = new Uint8Array(cols * rows).fill(CODE("."));
  for (let r = 0; r < rows; ++r)
    for (let c = 0; c < cols; ++c)
      if (r === 0 || c === 0 || r === rows - 1 || c === cols - 1) cells[r * cols + c] = CODE("#");
  return wholeMaze(name, cells);
}

function copyOfSet() {
  return mazes.map(m => Object.assign({}, m, { cells: m.cells.slice() }));
}

function sameSet(a, b) {
  return a.length === b.length && a.every((m, i) => m.name === b[i].name &&
    m.count === b[i].count && m.extra === b[i].extra && m.capped === b[i].capped &&
    m.cells.every((v, k) => v === b[i].cells[k]));
}

// Replaces the set, as one step that Undo takes back.
function replaceSet(next) {
  undoStack.push(copyOfSet());
  if (undoStack.length > HISTORY) undoStack.shift();
  redoStack.length = 0;
  mazes = next;
  show();
}

function undo() {
  if (!undoStack.length) return;
  redoStack.push(copyOfSet());
  mazes = undoStack.pop();
  show();
}

function redo() {
  if (!redoStack.length) return;
  undoStack.push(copyOfSet());
  mazes = redoStack.pop();
  show();
}

// The set into the module's own (maze_set), for it to draw, judge or write.
function toModule() {
  const at = module._maze_set();
  mazes.forEach((m, i) => module.HEAPU8.set(m.cells, at + i * cols * rows));
}

// The module's set as the editor's, each maze named by its map file.
function fromModule() {
  const at = module._maze_set();
  return MAP_FILES.map((name, i) =>
    wholeMaze(name, module.HEAPU8.slice(at + i * cols * rows, at + (i + 1) * cols * rows)));
}

// ---------------------------------------------------------------- showing

// The maze by the game's drawing, white on black.
function drawMaze() {
  const at = module._maze_picture(level);
  const pixels = module.HEAPU8.subarray(at, at + WIDTH * HEIGHT);
  const image = new ImageData(WIDTH, HEIGHT);
  for (let i = 0; i < pixels.length; ++i) {
    const v = pixels[i] ? 255 : 0;
    image.data[4 * i] = image.data[4 * i + 1] = image.data[4 * i + 2] = v;
    image.data[4 * i + 3] = 255;
  }
  mazeCanvas.getContext("2d").putImageData(image, 0, 0);
}

const KINDS = ["fault", "warning", "summary"];
const MARK_COLOURS = { fault: "#f33", warning: "#fc3" };

// The checker's verdict on the maze shown: each line in its words, each
// cell it names marked.
function judge() {
  const m = mazes[level];
  const name = new TextEncoder().encode(m.name);
  const room = module._maze_name_bytes() - 1;
  const nameAt = module._maze_name();
  module.HEAPU8.set(name.subarray(0, room), nameAt);
  module.HEAPU8[nameAt + Math.min(name.length, room)] = 0;
  module._maze_check(level, m.count, m.extra, m.capped);
  const at = module._maze_report();
  const text = new TextDecoder().decode(module.HEAPU8.slice(at, at + module._maze_report_length()));
  const lines = text.split("\n");
  if (lines[lines.length - 1] === "") lines.pop();
  const max = module._maze_findings_max();
  const found = new Int32Array(module.HEAPU8.buffer, module._maze_findings(), 1 + 3 * max).slice();
  const marks = marksCanvas.getContext("2d");
  marks.clearRect(0, 0, WIDTH, HEIGHT);
  markGates(marks, m.cells);
  verdictList.replaceChildren();
  lines.forEach((line, i) => {
    const item = document.createElement("li");
    item.textContent = line;
    if (i < found[0]) {
      const col = found[1 + i], row = found[1 + max + i], kind = KINDS[found[1 + 2 * max + i]];
      item.className = kind;
      if (col >= 0) {
        item.dataset.col = col;
        item.dataset.row = row;
        marks.strokeStyle = MARK_COLOURS[kind];
        marks.lineWidth = 3;
        marks.strokeRect(col * cellSize + 1.5, row * cellSize + 1.5, cellSize - 3, cellSize - 3);
      }
    }
    verdictList.appendChild(item);
  });
}

// The game draws a gate as a wall: the editor outlines gates in grey.
function markGates(marks, cells) {
  marks.setLineDash([2, 3]);
  marks.strokeStyle = "#888";
  marks.lineWidth = 1;
  cells.forEach((v, i) => {
    if (v === CODE("="))
      marks.strokeRect((i % cols) * cellSize + 3.5, Math.floor(i / cols) * cellSize + 3.5,
                       cellSize - 7, cellSize - 7);
  });
  marks.setLineDash([]);
}

function show() {
  toModule();
  drawMaze();
  judge();
  document.getElementById("undo").disabled = !undoStack.length;
  document.getElementById("redo").disabled = !redoStack.length;
}

// ---------------------------------------------------------------- painting

function tool() {
  const value = document.querySelector("input[name=tool]:checked").value;
  return value === "rub" ? "." : value;
}

// The cell under a pointer event, held inside the maze.
function cellAt(event) {
  const box = mazeCanvas.getBoundingClientRect();
  const x = (event.clientX - box.left) * WIDTH / box.width;
  const y = (event.clientY - box.top) * HEIGHT / box.height;
  const clamp = (v, n) => Math.max(0, Math.min(n - 1, Math.floor(v / cellSize)));
  return [clamp(x, cols), clamp(y, rows)];
}

// Paints one cell of the maze shown with the tool, and with Mirror its
// twin in the other half. A start takes the place of the maze's start:
// a maze has one, so it is never mirrored and the old one becomes a dot.
function paintCell(maze, col, row) {
  const painted = tool();
  const cells = maze.cells;
  if (painted === "<") {
    cells.forEach((v, i) => { if (v === CODE("<") || v === CODE(">")) cells[i] = CODE("."); });
    cells[row * cols + col] = CODE("<");
    return;
  }
  cells[row * cols + col] = CODE(painted);
  if (document.getElementById("mirror").checked) cells[row * cols + cols - 1 - col] = CODE(painted);
}

// Paints the cells of the straight line between two cells, both included.
function paintLine(maze, from, to) {
  let [c, r] = from;
  const [c1, r1] = to;
  const dc = Math.abs(c1 - c), dr = -Math.abs(r1 - r);
  const sc = c < c1 ? 1 : -1, sr = r < r1 ? 1 : -1;
  let error = dc + dr;
  for (;;) {
    paintCell(maze, c, r);
    if (c === c1 && r === r1) return;
    const twice = 2 * error;
    if (twice >= dr) { error += dr; c += sc; }
    if (twice <= dc) { error += dc; r += sr; }
  }
}

// One stroke: from the pointer's going down to its coming up. It is one
// step for Undo, and none when it changed nothing.
let stroke = null;

grid.addEventListener("pointerdown", event => {
  if (!module || stroke || (event.pointerType === "mouse" && event.button !== 0)) return;
  event.preventDefault();
  grid.setPointerCapture(event.pointerId);
  const before = copyOfSet();
  const maze = mazes[level];
  mazes[level] = Object.assign(maze, wholeMaze(maze.name, maze.cells));
  stroke = { id: event.pointerId, last: cellAt(event), before: before };
  paintLine(mazes[level], stroke.last, stroke.last);
  show();
});

grid.addEventListener("pointermove", event => {
  if (!stroke || event.pointerId !== stroke.id) return;
  const cell = cellAt(event);
  if (cell[0] === stroke.last[0] && cell[1] === stroke.last[1]) return;
  paintLine(mazes[level], stroke.last, cell);
  stroke.last = cell;
  show();
});

function endStroke(event) {
  if (!stroke || event.pointerId !== stroke.id) return;
  if (!sameSet(stroke.before, mazes)) {
    undoStack.push(stroke.before);
    if (undoStack.length > HISTORY) undoStack.shift();
    redoStack.length = 0;
  }
  stroke = null;
  show();
}
grid.addEventListener("pointerup", endStroke);
grid.addEventListener("pointercancel", endStroke);

// ---------------------------------------------------------------- files

// What the game's reader takes of a file of size bytes, read a slice at a
// time through the page's intake (sliceOf(from, to) gives the bytes), as
// the map checker reads one: its first map characters, how many come after
// them, and whether the reading stopped at the checker's limit.
async function readMaze(name, size, sliceOf) {
  const sliceBytes = module._map_slice_bytes();
  const cap = module._maze_read_cap();
  const end = Math.min(size, cap);
  const cells = new Uint8Array(cols * rows).fill(CODE("."));
  let cellsLeft = module._map_cells();
  let count = 0, extra = 0, read = 0;
  while (read < end) {
    const bytes = await sliceOf(read, Math.min(read + sliceBytes, end));
    const slice = module._map_slice();
    module.HEAPU8.set(bytes, slice);
    let kept = 0;
    if (cellsLeft > 0) {
      kept = module._map_keep_cells(bytes.length, cellsLeft);
      cells.set(module.HEAPU8.subarray(slice, slice + kept), count);
      count += kept;
      cellsLeft -= kept;
      module.HEAPU8.set(bytes, slice);
    }
    if (cellsLeft === 0) extra += module._map_count_chars(bytes.length) - kept;
    read += bytes.length;
  }
  return { name: name, cells: cells, count: count, extra: extra, capped: size > cap ? 1 : 0 };
}

function readFile(file) {
  return readMaze(file.name, file.size,
    async (from, to) => new Uint8Array(await file.slice(from, to).arrayBuffer()));
}

async function bundledSet() {
  const set = [];
  for (const name of MAP_FILES) {
    const response = await fetch("maps/" + name, { cache: "no-store" });
    if (!response.ok) throw new Error("maps/" + name + ": HTTP " + response.status);
    const bytes = new Uint8Array(await response.arrayBuffer());
    set.push(await readMaze(name, bytes.length, async (from, to) => bytes.subarray(from, to)));
  }
  return set;
}

// One file opens into the maze shown; three open as the set, in name order.
openFiles.addEventListener("change", async () => {
  const files = Array.from(openFiles.files).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name));
  openFiles.value = "";
  if (files.length !== 1 && files.length !== MAP_FILES.length) {
    say("Open one file for this level, or three for the set; " + files.length + " were picked.");
    return;
  }
  try {
    const read = [];
    for (const file of files) read.push(await readFile(file));
    const next = copyOfSet();
    if (read.length === 1) next[level] = read[0];
    else read.forEach((m, i) => { next[i] = m; });
    replaceSet(next);
    say("Opened " + files.map(f => f.name).join(", ") + ".");
  } catch (error) {
    say("The file could not be read: " + error);
  }
});

// Offers bytes as a download named name.
function download(name, bytes) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function save(i) {
  toModule();
  download(MAP_FILES[i], DotwickMazeLink.fileOf(module, i));
}

// ---------------------------------------------------------------- links

// The address of a page of this site carrying the set, page.html#maze=....
function addressOf(page) {
  toModule();
  return new URL(page + "#" + DotwickMazeLink.make(module), location.href).href;
}

function share() {
  const address = addressOf("editor.html");
  shareAddress.value = address;
  shareLine.hidden = false;
  history.replaceState(null, "", "#" + new URL(address).hash.slice(1));
  say("Share this address: it carries the whole set (" + new URL(address).hash.length +
      " characters after the page's name).");
  if (navigator.clipboard) navigator.clipboard.writeText(address).catch(() => {});
  const at = module._maze_set_name();  // of the set toModule gave it
  const name = new TextDecoder().decode(module.HEAPU8.slice(at, at + 16));
  boardServes.then(served => {
    if (!served) return;
    shareBoard.href = "board.html?maze=" + name;
    shareBoard.hidden = false;
  });
}

// ---------------------------------------------------------------- start

function wire() {
  document.querySelectorAll("input[name=level]").forEach(input =>
    input.addEventListener("change", () => { level = Number(input.value); show(); }));
  document.getElementById("undo").addEventListener("click", undo);
  document.getElementById("redo").addEventListener("click", redo);
  document.getElementById("bundled").addEventListener("click", async () => {
    try { replaceSet(await bundledSet()); say("The bundled maps."); }
    catch (error) { say("The bundled maps could not be read: " + error.message); }
  });
  document.getElementById("empty").addEventListener("click", () => {
    replaceSet(MAP_FILES.map(name => emptyMaze(name)));
    say("Three empty frames of walls.");
  });
  document.getElementById("play").addEventListener("click", () => {
    location.href = addressOf("index.html");
  });
  document.getElementById("open").addEventListener("click", () => openFiles.click());
  document.getElementById("save").addEventListener("click", () => save(level));
  document.getElementById("save-set").addEventListener("click", () =>
    MAP_FILES.forEach((_, i) => save(i)));
  document.getElementById("share").addEventListener("click", share);
  document.addEventListener("keydown", event => {
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    if (key === "z" && !event.shiftKey) { event.preventDefault(); undo(); }
    else if (key === "y" || (key === "z" && event.shiftKey)) { event.preventDefault(); redo(); }
  });
}

// The set the address carries, or else the bundled maps.
async function firstSet() {
  if (DotwickMazeLink.carried()) {
    const why = DotwickMazeLink.read(module, DotwickMazeLink.fragment());
    if (why === null) {
      say("The set of the link: Play this set, or edit it.");
      document.getElementById("play").focus();
      return fromModule();
    }
    say(why + "; the bundled maps are shown.");
  } else {
    say("The bundled maps.");
  }
  return bundledSet();
}

async function begin() {
  boardServes = DotwickBoard.served();
  module = await createDotwick({
    noInitialRun: true,
    print: text => console.log(text),
    printErr: text => console.error(text),
  });
  cols = module._maze_cols();
  rows = module._maze_rows();
  cellSize = WIDTH / cols;
  wire();
  mazes = await firstSet();
  show();
  document.body.dataset.state = "ready";
}

function failed(text) {
  document.body.dataset.state = "failed";
  say("The editor failed: " + text);
}

window.addEventListener("error", event => failed(event.message));
window.addEventListener("unhandledrejection", event => failed(String(event.reason)));
const script = document.createElement("script");
script.src = "dotwick.js";
script.onerror = () => failed("dotwick.js could not be loaded");
script.onload = () => begin().catch(error => failed(String(error)));
document.head.appendChild(script);
