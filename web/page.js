// The page around the game's module (dotwick.js and dotwick.wasm): hands it
// the canvas, the keys held on the canvas and the three maps, shows its
// output lines in the console panel, and offers to start it again after a
// quit. Every failure to load or to run is said on the page.
"use strict";

const MAP_FILES = ["map00.txt", "map01.txt", "map02.txt"];

// The keys the game reads, by KeyboardEvent.code. While the canvas has the
// focus the page takes them from the browser: F5 would reload the page, F12
// open the developer tools, the arrows scroll.
const GAME_KEYS = new Set(["ArrowLeft", "ArrowUp", "ArrowDown", "ArrowRight", "KeyA", "KeyW",
  "KeyS", "KeyD", "Escape", "KeyO", "KeyP", "F5", "F6", "F12"]);

const canvas = document.getElementById("screen");
const statusLine = document.getElementById("status");
const panel = document.getElementById("console");
const again = document.getElementById("again");
const picker = document.getElementById("maps");
const mapsUsed = document.getElementById("maps-used");

const keysHeld = new Set();
let maps = {};      // map file name -> bytes, written into each run's folder
let game = null;    // the running module, null when none runs

// The page's state; a run that is not running shows no pause sign.
function setState(state) {
  document.body.dataset.state = state;
  if (state !== "running") document.body.dataset.paused = "no";
}

function say(text) { statusLine.textContent = text; }

// One line in the console panel and in the browser's console.
function consoleLine(text, isError) {
  const line = document.createElement("span");
  if (isError) line.className = "error";
  line.textContent = text + "\n";
  panel.appendChild(line);
  panel.scrollTop = panel.scrollHeight;
  (isError ? console.error : console.log)(text);
}

function fail(text) {
  if (document.body.dataset.state === "failed") return;
  setState("failed");
  game = null;
  keysHeld.clear();
  say("The game failed: " + text);
  consoleLine("page: the game failed: " + text, true);
}

// ---------------------------------------------------------------- keys

function showFocus() {
  if (document.body.dataset.state !== "running") return;
  say(document.activeElement === canvas
    ? "The game has the keys, F5 and F12 too. Click outside it to give them back to the browser."
    : "Click the game to give it the keys.");
}

canvas.addEventListener("keydown", event => {
  if (!GAME_KEYS.has(event.code)) return;
  event.preventDefault();
  keysHeld.add(event.code);
});
canvas.addEventListener("keyup", event => {
  if (!GAME_KEYS.has(event.code)) return;
  event.preventDefault();
  keysHeld.delete(event.code);
});
canvas.addEventListener("focus", showFocus);
canvas.addEventListener("blur", () => { keysHeld.clear(); showFocus(); });

// ---------------------------------------------------------------- size

// The largest whole zoom, in device pixels, that fits the window beside the
// rest of the page; never below 1.
function fit() {
  const ratio = window.devicePixelRatio || 1;
  const rest = document.body.scrollHeight - canvas.offsetHeight;
  const width = document.documentElement.clientWidth - 24;
  const height = window.innerHeight - rest - 8;
  const zoom = Math.max(1, Math.floor(Math.min(width * ratio / canvas.width,
                                               height * ratio / canvas.height)));
  canvas.style.width = canvas.width * zoom / ratio + "px";
  canvas.style.height = canvas.height * zoom / ratio + "px";
  canvas.dataset.zoom = zoom;
}
window.addEventListener("resize", fit);

// ---------------------------------------------------------------- maps

// The bundled maps from the folder beside the page ("maps/", or the one the
// address names with ?maps=FOLDER). A file that is missing stays missing,
// and the game says so when it looks for it.
async function fetchMaps() {
  const folder = (new URLSearchParams(location.search).get("maps") || "maps").replace(/\/$/, "");
  const found = {};
  for (const name of MAP_FILES) {
    const response = await fetch(folder + "/" + name, { cache: "no-store" });
    if (response.ok)
      found[name] = new Uint8Array(await response.arrayBuffer());
    else
      consoleLine("page: " + folder + "/" + name + ": HTTP " + response.status, true);
  }
  return found;
}

function writeMaps(module) {
  for (const name of MAP_FILES)
    if (maps[name]) module.FS.writeFile(name, maps[name]);
}

// Three picked files, in name order, become map00.txt, map01.txt and
// map02.txt: in the running program's folder at once, read from its next
// level start on, and in every run started again.
picker.addEventListener("change", async () => {
  const files = Array.from(picker.files).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name));
  if (files.length !== 3) {
    mapsUsed.textContent = "Pick three map files at once; " + files.length + " were picked.";
    return;
  }
  const picked = {};
  for (let i = 0; i < 3; ++i) picked[MAP_FILES[i]] = new Uint8Array(await files[i].arrayBuffer());
  maps = picked;
  if (game) writeMaps(game);
  mapsUsed.textContent = "Playing your maps: " + files.map(f => f.name).join(", ") +
    " (from the next level start).";
});

// ---------------------------------------------------------------- runs

function ended(status) {
  game = null;
  keysHeld.clear();
  setState("ended");
  say(status === 0 ? "The game has ended." : "The game stopped with status " + status + ".");
  again.hidden = false;
}

function start() {
  panel.textContent = "";
  again.hidden = true;
  keysHeld.clear();
  setState("running");
  showFocus();
  createDotwick(demoOptions({
    canvas: canvas,
    keysHeld: keysHeld,
    print: text => consoleLine(text, false),
    printErr: text => consoleLine(text, true),
    preRun: [module => { game = module; writeMaps(module); }],
    onExit: ended,
    onAbort: what => fail(String(what)),
  })).catch(error => fail(String(error)));
}

again.addEventListener("click", () => { start(); canvas.focus(); });
window.addEventListener("error", event => fail(event.message));
window.addEventListener("unhandledrejection", event => fail(String(event.reason)));

fit();
const script = document.createElement("script");
script.src = "dotwick.js";
script.onerror = () => fail("dotwick.js could not be loaded");
script.onload = () => fetchMaps().then(found => { maps = found; start(); },
                                       error => fail("the maps: " + error));
document.head.appendChild(script);
