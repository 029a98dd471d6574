// The page around the game's module (dotwick.js and dotwick.wasm): hands it
// the canvas, the keys held on the canvas and the three maps, shows its
// output lines in the console panel, and offers to start it again after a
// quit. Every failure to load or to run is said on the page. What the page
// and the module share (keysHeld, picturesShown, data-paused ...) is
// listed in web/CONTRACT.md. Touch and the on-screen controls are in
// touch.js, which holds keys through holdKey and pressKey. On a touch
// screen the page is the game and its controls, the rest behind "More".
"use strict";

// The map files the game reads, in its order; the build writes them in.
const MAP_FILES = @DOTWICK_MAP_NAMES_JSON@;

const canvas = document.getElementById("screen");
const statusLine = document.getElementById("status");
const panel = document.getElementById("console");
const again = document.getElementById("again");
const picker = document.getElementById("maps");
const mapsUsed = document.getElementById("maps-used");

// The keys held on the keyboard, and those that touch and the on-screen
// controls hold; the module asks the two together.
const keyboardHeld = new Set();
const touchHeld = new Set();
const keysHeld = { has: code => keyboardHeld.has(code) || touchHeld.has(code) };
let maps = {};      // map file name -> bytes, written into each run's folder
let game = null;    // the running module, null when none runs
let lastRun = null; // the module that ran last: the page keeps its keys, reads maps with it

// True on a device that is played by touch: it is not told of clicks and keys.
let touchDevice = navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches;

// The page's state; a run that is not running shows no pause sign.
function setState(state) {
  document.body.dataset.state = state;
  if (state !== "running") document.body.dataset.paused = "no";
}

function say(text) { statusLine.textContent = text; }

// One line in the console panel and in the browser's console.
function consoleLine(text, isError) {
  const line = document.createElement("span");
  if (isError) line.classList.add("error");
  if (text.startsWith("page: ")) line.classList.add("page");
  line.textContent = text + "\n";
  panel.appendChild(line);
  panel.scrollTop = panel.scrollHeight;
  (isError ? console.error : console.log)(text);
}

// A failed run: said, and the game can be started again.
function fail(text) {
  if (document.body.dataset.state === "failed") return;
  setState("failed");
  game = null;
  keyboardHeld.clear();
  touchHeld.clear();
  say("The game failed: " + text);
  consoleLine("page: the game failed: " + text, true);
  again.hidden = false;
}

// ---------------------------------------------------------------- keys

function showFocus() {
  if (document.body.dataset.state !== "running") return;
  if (touchDevice) {
    say("Slide a finger on the game to steer; tap it to start a game.");
    return;
  }
  say(document.activeElement === canvas
    ? "The game has the keys, F5 and F12 too. Click outside it to give them back to the browser."
    : "Click the game to give it the keys.");
}

// Whether the page takes the key with that KeyboardEvent.code from the
// browser while the canvas has the focus: the keys the game reads, as its
// layer names them in Module.keptKeys (F5 would reload the page, F12 open
// the developer tools, the arrows scroll).
function kept(code) {
  return lastRun !== null && lastRun.keptKeys instanceof Set && lastRun.keptKeys.has(code);
}

// Every key held on the canvas is noted, kept or not, so that one pressed
// before the module has named its keys still counts once it asks; the
// module asks only of the keys it reads.
canvas.addEventListener("keydown", event => {
  if (kept(event.code)) event.preventDefault();
  keyboardHeld.add(event.code);
});
canvas.addEventListener("keyup", event => {
  if (kept(event.code)) event.preventDefault();
  keyboardHeld.delete(event.code);
});
canvas.addEventListener("focus", showFocus);
canvas.addEventListener("blur", () => { keyboardHeld.clear(); showFocus(); });

// Holds a key for touch (code, as the keyboard names it) until releaseKey;
// returns the module's look counts then, for releaseKey.
function holdKey(code) {
  touchHeld.add(code);
  return looksNow();
}

// The module's counts of its looks at the keys (actionLooks) and at the
// pause keys (pauseLooks); see web/CONTRACT.md.
function looksNow() {
  return { action: game ? game.actionLooks || 0 : 0, pause: game ? game.pauseLooks || 0 : 0 };
}

// Lets a key held by holdKey go once the module has looked at the keys
// since seen (holdKey's answer), so that no touch is too short to count.
// P waits for a look at the pause keys, but no longer than two looks at the
// others: where the game does not ask for a pause (the attract screen) the
// press is dropped, as a press of P there is on the desktop.
function releaseKey(code, seen) {
  const module = game;
  const look = () => {
    if (!touchHeld.has(code)) return;
    const now = looksNow();
    const done = code === "KeyP" ? now.pause > seen.pause || now.action > seen.action + 1
                                 : now.action > seen.action;
    if (!module || module !== game || done)
      touchHeld.delete(code);
    else
      setTimeout(look, 5);
  };
  look();
}

// One press of a key, held until the module has looked at it once.
function pressKey(code) {
  releaseKey(code, holdKey(code));
}

// The page's words for a device played by touch.
function useTouchWords() {
  touchDevice = true;
  document.getElementById("help").textContent =
    "Slide a finger on the game and hold it to steer; a tap starts a game. " +
    "The buttons pause, end the game and open a menu.";
  showFocus();
}
if (touchDevice) useTouchWords();

// The page's layout for a touch screen: a coarse pointer, or a finger seen
// on the canvas (touch.js); the game and its controls, the rest behind "More".
function useTouchLayout() {
  document.body.dataset.device = "touch";
  fit();
}
document.body.dataset.device = matchMedia("(pointer: coarse)").matches ? "touch" : "desktop";

// ---------------------------------------------------------------- size

const app = document.getElementById("app");
const controls = document.getElementById("controls");
const more = document.getElementById("more");
const moreButton = document.getElementById("more-button");
const filled = document.getElementById("filled");

// The height of what stands in view with the canvas and under it: on a
// desktop the whole page, which fits the window; on a touch screen the
// page but the "More" part, which the player scrolls to.
function restOfPage() {
  const rest = document.body.scrollHeight - canvas.offsetHeight;
  const moreOpen = document.body.dataset.device === "touch" && document.body.dataset.more === "open";
  return moreOpen ? rest - more.offsetHeight : rest;
}

// The zoom the player kept (web/keep.js), or else the largest whole zoom,
// in device pixels, that fits the window; never below 1. In portrait the controls stand under the canvas and the whole
// page fits the window; in landscape the controls stand beside the canvas,
// which takes the window's height, and the rest of the page lies below it.
// In full screen the canvas and its controls have the screen. Filling the
// screen shows the picture at the size that fits, whole or not (fillTo).
function fit() {
  const ratio = window.devicePixelRatio || 1;
  const landscape = window.innerWidth > window.innerHeight;
  document.body.dataset.layout = landscape ? "landscape" : "portrait";
  const full = document.fullscreenElement === app;
  const beside = landscape ? controls.offsetWidth + 8 : 0;
  const under = landscape ? 0 : controls.offsetHeight + 8;
  const rest = full || landscape ? under : restOfPage();
  // the page's margins: the body's padding and a little, less on a touch screen
  const touch = document.body.dataset.device === "touch";
  const width = (full ? window.innerWidth : document.documentElement.clientWidth - (touch ? 8 : 24)) -
    beside;
  const height = window.innerHeight - rest - (full ? 0 : touch ? 8 : landscape ? 20 : 8);
  const most = Math.min(width * ratio / canvas.width, height * ratio / canvas.height);
  const zoom = DotwickKeep.zoom() || Math.max(1, Math.floor(most));
  canvas.dataset.zoom = zoom;
  if (DotwickKeep.fills()) {
    fillTo(Math.max(1, Math.floor(canvas.width * most)), ratio);
    return;
  }
  filled.hidden = true;
  canvas.style.width = canvas.width * zoom / ratio + "px";
  canvas.style.height = canvas.height * zoom / ratio + "px";
}

// ------------------------------------------------- filling the screen

// The picture at any size, sharp: each game pixel first made a whole
// number of pixels (the smallest whole zoom at least the size, with no
// blending), then that scaled down smoothly to the size, so that only the
// pixels on an edge between two game pixels are blended ("sharp
// bilinear"). It is drawn on its own canvas laid over the game's, which
// keeps the keys and the touches, each time the game shows a picture.
const whole = document.createElement("canvas");
let fillShown = -1;     // the picture count last drawn, -1 to draw again
let fillWatched = false; // whether a frame callback looks for the next picture

// Shows the filled picture width device pixels wide.
function fillTo(width, ratio) {
  const height = Math.round(width * canvas.height / canvas.width);
  const wholeZoom = Math.max(1, Math.ceil(width / canvas.width));
  whole.width = canvas.width * wholeZoom;
  whole.height = canvas.height * wholeZoom;
  filled.width = width;
  filled.height = height;
  for (const shown of [canvas, filled]) {
    shown.style.width = width / ratio + "px";
    shown.style.height = height / ratio + "px";
  }
  filled.hidden = false;
  fillShown = -1;
  if (!fillWatched) drawFilled();
}

function drawFilled() {
  fillWatched = false;
  if (filled.hidden) return;
  const count = lastRun ? lastRun.picturesShown || 0 : 0;
  if (count !== fillShown) {
    fillShown = count;
    const big = whole.getContext("2d");
    big.imageSmoothingEnabled = false;
    big.drawImage(canvas, 0, 0, whole.width, whole.height);
    const shown = filled.getContext("2d");
    shown.imageSmoothingEnabled = true;
    shown.imageSmoothingQuality = "low";  // bilinear
    shown.drawImage(whole, 0, 0, filled.width, filled.height);
  }
  fillWatched = true;
  requestAnimationFrame(drawFilled);
}

// ---------------------------------------------------------------- more

// On a touch screen, "More" opens and closes the rest of the page: the
// maps, the settings, the demos and the console panel.
moreButton.addEventListener("click", () => {
  const open = document.body.dataset.more !== "open";
  document.body.dataset.more = open ? "open" : "closed";
  moreButton.setAttribute("aria-expanded", String(open));
  if (open) more.scrollIntoView({ block: "start" });
  fit();
});

// Fits again when the device-pixel ratio alone changes (a browser zoom, a
// move to another monitor), which fires no resize: a query for the ratio
// of now, asked again after each change.
// Some browsers (and DevTools' emulation) send no change for the query, so
// the ratio is also looked at twice a second.
let fittedRatio = window.devicePixelRatio || 1;
function watchRatio() {
  fittedRatio = window.devicePixelRatio || 1;
  const query = matchMedia("(resolution: " + fittedRatio + "dppx)");
  query.addEventListener("change", () => { fit(); watchRatio(); }, { once: true });
}
setInterval(() => {
  if ((window.devicePixelRatio || 1) !== fittedRatio) { fit(); watchRatio(); }
}, 500);
window.addEventListener("resize", fit);
window.addEventListener("orientationchange", fit);
document.addEventListener("fullscreenchange", fit);
watchRatio();

// ---------------------------------------------------------------- maps

// The folder of maps that the address names with ?maps=FOLDER, "maps"
// without one. Only a relative path, a folder of the page's own site, is
// taken: any other address is named on the page and the bundled maps play.
function mapsFolder() {
  const asked = new URLSearchParams(location.search).get("maps");
  if (asked === null) return "maps";
  const folder = asked.replace(/\/+$/, "");
  const relative = folder !== "" && !/^[a-z][a-z0-9+.-]*:/i.test(folder) &&
    !/^[\/\\]/.test(folder) && !/[\\\x00-\x20]/.test(folder);
  if (relative && new URL(folder + "/", location.href).origin === location.origin) return folder;
  consoleLine("page: ?maps=" + asked + " is not a folder of this site; " +
              "playing the bundled maps", true);
  mapsUsed.textContent = "Playing the bundled maps: the address named maps of another site.";
  return "maps";
}

// The bundled maps from the folder beside the page ("maps/", or the one the
// address names with ?maps=FOLDER). A file that is missing stays missing,
// and the game says so when it looks for it.
async function fetchMaps() {
  const folder = mapsFolder();
  const found = {};
  for (const name of MAP_FILES) {
    const response = await fetch(folder + "/" + name, { cache: "no-cache" });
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

// The modules' first instance, for reading maps picked before any runs.
let firstModule = null;
const moduleReady = new Promise(ready => { firstModule = ready; });

// What the game's reader takes of a picked file: its map characters up to
// the last cell, read a slice at a time, so that a file of any size is
// never held whole. Said in the console panel when the file holds more.
async function keptOfMap(file) {
  const module = lastRun || await moduleReady;
  const sliceBytes = module._map_slice_bytes();
  let cellsLeft = module._map_cells();
  const kept = [];
  let read = 0;
  while (read < file.size && cellsLeft > 0) {
    const bytes = new Uint8Array(await file.slice(read, read + sliceBytes).arrayBuffer());
    const slice = module._map_slice();
    module.HEAPU8.set(bytes, slice);
    const n = module._map_keep_cells(bytes.length, cellsLeft);
    kept.push(module.HEAPU8.slice(slice, slice + n));
    cellsLeft -= n;
    read += bytes.length;
  }
  if (read < file.size)
    consoleLine("page: " + file.name + ": read " + read + " of its " + file.size +
                " bytes, which hold every cell the game reads", false);
  const all = new Uint8Array(kept.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of kept) { all.set(part, at); at += part.length; }
  return all;
}

// Three picked files, in name order, become map00.txt, map01.txt and
// map02.txt: in the running program's folder at once, read from its next
// level start on, and in every run started again.
picker.addEventListener("change", async () => {
  const files = Array.from(picker.files).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name));
  if (files.length !== MAP_FILES.length) {
    mapsUsed.textContent = "Pick three map files at once; " + files.length + " were picked.";
    return;
  }
  const picked = {};
  for (let i = 0; i < MAP_FILES.length; ++i) picked[MAP_FILES[i]] = await keptOfMap(files[i]);
  useMaps(picked, "Playing your maps: " + files.map(f => f.name).join(", ") +
    " (from the next level start).");
});

// The page's own maps (file name -> bytes), said in words: in the running
// program's folder at once and in every run started again. The picker and
// a maze link (maze_link.js) come this way.
function useMaps(found, words) {
  maps = found;
  if (game) writeMaps(game);
  mapsUsed.textContent = words;
}

// ---------------------------------------------------------------- runs

function ended(status) {
  game = null;
  keyboardHeld.clear();
  touchHeld.clear();
  setState("ended");
  say(status === 0 ? "The game has ended." : "The game stopped with status " + status + ".");
  again.hidden = false;
}

// Takes the lines of the run before from the console panel; the page's own
// (a map that failed to load, an address refused) stay.
function clearRunLines() {
  for (const line of Array.from(panel.children))
    if (!line.classList.contains("page")) line.remove();
}

function start() {
  clearRunLines();
  again.hidden = true;
  keyboardHeld.clear();
  touchHeld.clear();
  setState("running");
  showFocus();
  createDotwick(DotwickBoard.options(mazeLinkOptions(demoOptions({
    canvas: canvas,
    keysHeld: keysHeld,
    print: text => consoleLine(text, false),
    printErr: text => consoleLine(text, true),
    arguments: DotwickKeep.args().concat(DotwickBoard.args()),
    preRun: [module => { game = module; lastRun = module; firstModule(module); writeMaps(module); DotwickKeep.restore(module); }],
    onExit: ended,
    onAbort: what => fail(String(what)),
  })))).then(keepOffline, error => fail(String(error)));
}

again.addEventListener("click", () => { start(); canvas.focus(); });
window.addEventListener("error", event => fail(event.message));
window.addEventListener("unhandledrejection", event => fail(String(event.reason)));

// The service worker that keeps the page for playing offline, where the
// browser allows one (a secure context: https, or 127.0.0.1). It is asked
// for once the first run has its module, so that its install finds the
// page's files already fetched.
let workerAsked = false;
function keepOffline() {
  if (workerAsked || !("serviceWorker" in navigator) || !window.isSecureContext) return;
  workerAsked = true;
  navigator.serviceWorker.register("sw.js").catch(error =>
    console.log("page: no service worker: " + error));
}

fit();
const script = document.createElement("script");
script.src = "dotwick.js";
script.onerror = () => fail("dotwick.js could not be loaded");
script.onload = () => Promise.all([fetchMaps(), DotwickBoard.ready()]).then(([found]) => { maps = found; start(); },
                                       error => fail("the maps: " + error));
document.head.appendChild(script);
