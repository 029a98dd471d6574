// What the page keeps for a player in its own storage (localStorage): the
// kept scores and the settings file, written into each run's folder before
// it starts and taken back whenever the game replaces one; the page's
// settings controls (pace) and the "Forget my scores" control.
"use strict";

const DotwickKeep = (() => {
  const FOLDER = "/dotwick/";                  // the game's folder for both files
  const SCORES = "scores.txt";
  const SETTINGS = "dotwick.conf";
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
  }

  // The command line the page starts the game with: keeping scores on.
  function args() { return ["--keep-scores"]; }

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

  // The page's zoom kept, 0 for the largest that fits.
  function zoom() {
    const value = setting("zoom");
    return value && value !== "auto" ? Number(value) : 0;
  }

  function setZoom(value) {
    rewrite(line => /^zoom *=/.test(line), value ? ["zoom = " + value] : []);
  }

  function keySet() {
    return setting("up") === "Z UP" ? "azerty" : "qwerty";
  }

  // Keeps a set of steering keys for the next run.
  function setKeySet(name) { rewrite(line => STEERING.test(line), KEY_SETS[name] || []); }

  // Forgets the kept scores, in the storage and in the running game's folder
  // (TOP shows the best of this run until the next).
  function forget() {
    const store = storage();
    if (store) store.removeItem(key(SCORES));
    if (running) {
      try { running.FS.unlink(FOLDER + SCORES); } catch (error) { /* none kept yet */ }
    }
  }

  function wireControls() {
    const forgetButton = document.getElementById("forget");
    const paceChoice = document.getElementById("pace");
    const zoomChoice = document.getElementById("zoom");
    const keysChoice = document.getElementById("keys");
    const said = document.getElementById("kept");
    if (forgetButton) {
      forgetButton.addEventListener("click", () => {
        forget();
        if (said) said.textContent = "Your scores are forgotten.";
      });
    }
    if (zoomChoice) {
      zoomChoice.value = String(zoom());
      zoomChoice.addEventListener("change", () => {
        setZoom(Number(zoomChoice.value));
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
  return { restore, args, forget, pace, setPace, zoom, setZoom, keySet, setKeySet };
})();
