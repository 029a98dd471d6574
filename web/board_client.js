// The game page's side of the board (dotwick_board), used only when the
// page is served by a board: it keeps a seed the board dealt fetched ahead
// and hands it to the module as each game starts (Module.dealtSeed), offers
// each recorded game as "Send to the board" with a name, and plays a stored game when the address asks to watch one
// (?watch=ID&speed=1..8). Served by anything else, the board's API answers
// nothing and the page stays as it is. Every text from the board is shown
// as text.
"use strict";

const DotwickBoard = (() => {
  const params = new URLSearchParams(location.search);
  const NAME_CHARS = 20;
  let onBoard = false;
  let nextSeed = null;   // dealt for the next game
  let seedComing = false;  // the board is asked for nextSeed
  let gameSeed = null;   // the seed the game in play plays with
  let runModule = null;  // the module of the run in play
  let watching = null;   // {bytes, speed} of a stored game to play first
  let row = null;

  async function dealSeed() {
    const res = await fetch("api/seeds", { method: "POST", cache: "no-store" });
    if (!res.ok) throw new Error((await res.json()).reason);
    return (await res.json()).seed;
  }

  // Asks the board for the next game's seed, unless one is held or asked for.
  function dealAhead() {
    if (nextSeed !== null || seedComing) return;
    seedComing = true;
    dealSeed().then(seed => { nextSeed = seed; }, () => {}).finally(() => { seedComing = false; });
  }

  // The module's question as a game starts: the seed it plays with (then
  // the next one is asked for), -2 while the board's answer is on its way,
  // -1 when the board dealt none (the game plays undealt draws).
  function dealtSeed() {
    gameSeed = nextSeed;
    nextSeed = null;
    const coming = seedComing;
    dealAhead();
    return gameSeed !== null ? gameSeed : coming ? -2 : -1;
  }

  async function fetchWatched() {
    const id = params.get("watch");
    if (!id || !/^[0-9]{1,19}$/.test(id)) return;
    const res = await fetch("api/games/" + id + "/demo", { cache: "no-store" });
    if (!res.ok) return;
    const asked = parseInt(params.get("speed") || "1", 10);
    const speed = [2, 4, 8].includes(asked) ? asked : 1;  // the speeds --speed takes, or the game's own
    watching = { bytes: new Uint8Array(await res.arrayBuffer()), speed: speed };
  }

  // The row under the game: the name, the button and what the board said.
  function makeRow() {
    row = document.createElement("p");
    row.id = "board-row";
    row.hidden = true;
    const label = document.createElement("label");
    label.textContent = "Your name: ";
    const name = document.createElement("input");
    name.id = "board-name";
    name.maxLength = NAME_CHARS;
    name.value = localStorage.getItem("dotwick-board-name") || "";
    label.appendChild(name);
    const send = document.createElement("button");
    send.id = "board-send";
    send.type = "button";
    send.textContent = "Send to the board";
    const said = document.createElement("span");
    said.id = "board-said";
    said.setAttribute("role", "status");
    const link = document.createElement("a");
    link.href = "board.html";
    link.textContent = "The board";
    row.append(label, " ", send, " ", said, " ", link);
    document.getElementById("console").before(row);
  }

  // Whether a board serves the page: its API answers with JSON.
  async function served() {
    if (location.protocol === "file:") return false;
    try {
      const res = await fetch("api/board", { cache: "no-store" });
      return res.ok && (res.headers.get("Content-Type") || "").startsWith("application/json");
    } catch (error) {
      return false;
    }
  }

  // The set of mazes a recorded game played, as the run's module reads the
  // map files it plays: {link, name}, or null when they are no whole set.
  function playedSet(module) {
    if (!module || !module._maze_set_read_played()) return null;
    const at = module._maze_set_name();
    return { link: DotwickMazeLink.make(module), name: new TextDecoder().decode(module.HEAPU8.slice(at, at + 16)) };
  }

  // Offers a recorded game, played with seed on set, for sending.
  function offer(bytes, seed, set) {
    const send = document.getElementById("board-send");
    const said = document.getElementById("board-said");
    row.hidden = false;
    said.textContent = "";
    send.disabled = seed === null;
    row.querySelector("a").href = "board.html" + (set ? "?maze=" + set.name : "");
    if (seed === null)
      said.textContent = "This game had no seed from the board; it cannot be sent.";
    send.onclick = async () => {
      const name = document.getElementById("board-name").value;
      localStorage.setItem("dotwick-board-name", name);
      send.disabled = true;
      said.textContent = "Sending...";
      try {
        const query = new URLSearchParams(Object.assign({ seed: String(seed), name: name }, set ? { set: set.link } : {}));
        const res = await fetch("api/games?" + query, { method: "POST", body: bytes,
                                                        headers: { "Content-Type": "application/octet-stream" } });
        const answer = await res.json();
        said.textContent = res.ok ? "On the board with " + answer.score + " points." : "Refused: " + answer.reason;
        if (!res.ok && res.status !== 422) send.disabled = false;
      } catch (error) {
        said.textContent = "Not sent: " + error;
        send.disabled = false;
      }
    };
  }

  return {
    // Resolves once the page knows whether a board serves it and, if so,
    // holds the first game's seed (or the stored game to watch).
    ready: async () => {
      onBoard = await served();
      if (!onBoard) return;
      makeRow();
      await fetchWatched();
      if (!watching) nextSeed = await dealSeed().catch(() => null);
    },
    // The run's arguments: the stored game to watch, if any.
    args: () => {
      if (!onBoard || !watching) return [];
      return ["--playdemo", "watch.dwd"].concat(watching.speed > 1 ? ["--speed", String(watching.speed)] : []);
    },
    // The run's module options, with the board's hand on recorded games
    // and on the watched game's file.
    options: options => {
      if (!onBoard) return options;
      const recorded = options.onGameRecorded;
      const watched = watching;
      watching = null;
      // The page's own speed beside its demo picker paces a playback (and
      // may be changed while it plays): it starts at the speed asked for.
      const speedPicker = document.getElementById("demo-speed");
      if (watched && speedPicker) speedPicker.value = String(watched.speed);
      // Each game asks for its own seed as it starts; a game is sent with
      // the seed it played with.
      if (!watched) dealAhead();
      return Object.assign(options, {
        preRun: (options.preRun || []).concat([m => { runModule = m; }],
                                               watched ? [m => m.FS.writeFile("watch.dwd", watched.bytes)] : []),
        dealtSeed: dealtSeed,
        onGameRecorded: bytes => {
          if (recorded) recorded(bytes);
          offer(bytes, gameSeed, playedSet(runModule));
          gameSeed = null;
        },
      });
    },
    // Whether a board serves the page (the editor's question too).
    served: served,
  };
})();
