// What the page keeps for a player in its own storage (localStorage): the
// kept scores and the settings file, written into each run's folder before
// it starts and taken back whenever the game replaces one; the page's
// settings controls (zoom, keys, pace, pause when hidden) and the "Forget
// my scores" control. Every tab of the page shares the scores: each change
// of them (a game kept, the scores forgotten) holds the browser's lock of
// the store (Web Locks) while it reads the stored scores again and writes.
"use strict";

const DotwickKeep = (() => {
  const FOLDER = "/dotwick/";                  // the game's folder for both files
  const SCORES = "scores.txt";
  const SETTINGS = "dotwick.conf";
  const PAGE_ZOOM = "page-zoom";               // the page's own zoom choice: "fill", or none
  const STORE_LOCK = "dotwick:scores";         // the lock every tab takes to change the scores
  const key = name => "dotwick:" + name;     // the storage's name for a kept file
  let running = null;                          // the module of the run, null when none

  // The page's storage, or null where the browser gives none (a private
  // window may refuse it): the game then keeps nothing, as before.
  function storage() {
    try {
      return window.localStorage;
    } catch (error) {
      return null;
    }
  }

  function load(name) {
    const store = storage();
    return store ? store.getItem(key(name)) : null;
  }

  function save(name, text) {
    const store = storage();
    try {
      if (store) store.setItem(key(name), text);
    } catch (error) {
      console.error("page: " + name + " could not be kept: " + error);
    }
  }

  function drop(name) {
    const store = storage();
    if (store) store.removeItem(key(name));
  }

  // Runs work (which may return a promise) holding the lock of the scores,
  // once every other tab has let it go; without Web Locks, at once.
  function withStoreLock(work) {
    if (!navigator.locks) return Promise.resolve().then(work);
    return navigator.locks.request(STORE_LOCK, work);
  }

  // The stored scores, as they are now, into the run's folder (none stored:
  // none there), so that the game reads what every tab has kept.
  function scoresIntoFolder(module) {
    const text = load(SCORES);
    if (text !== null) {
      module.FS.writeFile(FOLDER + SCORES, text);
      return;
    }
    try { module.FS.unlink(FOLDER + SCORES); } catch (error) { /* none there */ }
  }

  // Before a run: the kept files into its folder, and the call back by which
  // the game hands over each file it has replaced whole.
  function restore(module) {
    running = module;
    try { module.FS.mkdir(FOLDER); } catch (error) { /* there already */ }
    for (const name of [SCORES, SETTINGS]) {
      const text = load(name);
      if (text !== null) module.FS.writeFile(FOLDER + name, text);
    }
    module.keepFile = path => {
      const name = path.slice(path.lastIndexOf("/") + 1);
      if (name === SCORES) save(name, module.FS.readFile(path, { encoding: "utf8" }));
    };
    // The game's lock of the store (gfx/places_web.cpp): held from before
    // it reads the scores again until after it wrote them. The game looks
    // for storeLockHeld; unlockStore lets the lock go, or drops the wish
    // for it when the game gave up waiting.
    module.askStoreLock = () => {
      let wanted = true;
      let release = null;
      module.storeLockHeld = false;
      module.unlockStore = () => {
        wanted = false;
        module.storeLockHeld = false;
        if (release) release();
      };
      withStoreLock(() => new Promise(done => {
        release = done;
        if (!wanted) { done(); return; }
        scoresIntoFolder(module);
        module.storeLockHeld = true;
      }));
    };
  }

  // The command line the page starts the game with: keeping scores on, and
  // pausing when the page is hidden unless the player turned it off.
  function args() {
    return ["--keep-scores"].concat(pausesWhenHidden() ? ["--autopause"] : []);
  }

  // The steering keys the page offers, as the settings file's lines.
  const KEY_SETS = {
    qwerty: [],  // the game's own: W A S D and the arrows
    azerty: ["up = Z UP", "left = Q LEFT", "down = S DOWN", "right = D RIGHT"],
  };
  const STEERING = /^(up|left|down|right) *=/;

  // The value of a setting the kept settings file holds, or null.
  function setting(name) {
    const match = new RegExp("^" + name + " *= *(.*?) *$", "m").exec(load(SETTINGS) || "");
    return match ? match[1] : null;
  }

  // Keeps the settings file with the lines that drop() leaves, and more.
  function rewrite(drop, more) {
    const lines = (load(SETTINGS) || "").split("\n").filter(line => line && !drop(line));
    const all = lines.concat(more);
    save(SETTINGS, all.length ? all.join("\n") + "\n" : "");
  }

  function pace() { return Number(setting("pace") || 100); }

  // Keeps a pace for the next run; 100 is the game's own.
  function setPace(percent) {
    rewrite(line => /^pace *=/.test(line), percent !== 100 ? ["pace = " + percent] : []);
  }

  // The page's zoom kept, 0 for the largest whole zoom that fits (and for
  // filling the screen, which starts from it).
  function zoom() {
    const value = setting("zoom");
    return value && value !== "auto" && !fills() ? Number(value) : 0;
  }

  // Whether the player chose to fill the screen: kept by the page alone,
  // as the game's settings file knows no such zoom.
  function fills() { return load(PAGE_ZOOM) === "fill"; }

  // Keeps a zoom: 1 to 4, 0 for the largest that fits, or "fill".
  function setZoom(value) {
    if (value === "fill") save(PAGE_ZOOM, "fill");
    else drop(PAGE_ZOOM);
    const whole = value === "fill" ? 0 : Number(value);
    rewrite(line => /^zoom *=/.test(line), whole ? ["zoom = " + whole] : []);
  }

  // Whether play pauses when the page is hidden: yes unless the settings
  // file says autopause = no.
  function pausesWhenHidden() { return setting("autopause") !== "no"; }

  function setPausesWhenHidden(on) {
    rewrite(line => /^autopause *=/.test(line), on ? [] : ["autopause = no"]);
  }

  function keySet() {
    return setting("up") === "Z UP" ? "azerty" : "qwerty";
  }

  // Keeps a set of steering keys for the next run.
  function setKeySet(name) { rewrite(line => STEERING.test(line), KEY_SETS[name] || []); }

  // Forgets the kept scores, in the storage and in the running game's folder
  // (TOP shows the best of this run until the next), holding the store's
  // lock: a game another tab keeps later reads the store without them.
  function forget() {
    return withStoreLock(() => {
      drop(SCORES);
      if (running) scoresIntoFolder(running);
    });
  }

  function wireControls() {
    const forgetButton = document.getElementById("forget");
    const paceChoice = document.getElementById("pace");
    const zoomChoice = document.getElementById("zoom");
    const keysChoice = document.getElementById("keys");
    const hiddenChoice = document.getElementById("pause-hidden");
    const said = document.getElementById("kept");
    if (forgetButton) {
      forgetButton.addEventListener("click", () => {
        forget().then(() => { if (said) said.textContent = "Your scores are forgotten."; });
      });
    }
    if (hiddenChoice) {
      hiddenChoice.checked = pausesWhenHidden();
      hiddenChoice.addEventListener("change", () => {
        setPausesWhenHidden(hiddenChoice.checked);
        if (said) said.textContent = "Pausing when hidden takes effect at the next start.";
      });
    }
    if (zoomChoice) {
      zoomChoice.value = fills() ? "fill" : String(zoom());
      zoomChoice.addEventListener("change", () => {
        setZoom(zoomChoice.value);
        window.dispatchEvent(new Event("resize"));  // the page fits the canvas again
      });
    }
    if (keysChoice) {
      keysChoice.value = keySet();
      keysChoice.addEventListener("change", () => {
        setKeySet(keysChoice.value);
        if (said) said.textContent = "The keys take effect at the next start.";
      });
    }
    if (paceChoice) {
      paceChoice.value = String(pace());
      paceChoice.addEventListener("change", () => {
        setPace(Number(paceChoice.value));
        if (said) said.textContent = "The pace takes effect at the next start.";
      });
    }
  }

  wireControls();
  return { restore, args, forget, pace, setPace, zoom, fills, setZoom, pausesWhenHidden,
           setPausesWhenHidden, keySet, setKeySet };
})();
