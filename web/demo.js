// Demos on the page: a picked demo file is played (the game is started
// again with --playdemo, or --timedemo with ?timedemo in the address, the
// file in its folder) at the speed chosen beside it, which can be changed
// while it plays, and every game played is
// offered after its end as "Save this game", a download of its demo. With
// ?seed=N in the address, games draw from the generator seeded with N
// (--seed N). The page's start() and its module options are all this needs
// of page.js.
"use strict";

const demoRow = document.createElement("p");
demoRow.innerHTML = '<label>Watch a demo: <input id="demo" type="file" accept=".dwd"></label> ' +
  '<label>at <select id="demo-speed"><option value="1">×1</option><option value="2">×2</option>' +
  '<option value="4">×4</option><option value="8">×8</option></select></label> ' +
  '<a id="save-game" hidden download="dotwick-game.dwd" href="#">Save this game</a>';
document.getElementById("console").before(demoRow);
const demoPicker = document.getElementById("demo");
const saveLink = document.getElementById("save-game");
const speedPicker = document.getElementById("demo-speed");

let demoBytes = null;  // the demo the next run plays, or null for a game
let pendingDemo = null;  // picked while a run goes on: played once it ends
let savedUrl = null;
// With ?timedemo in the address, picked demos play with no sleeps, timed.
const timed = new URLSearchParams(location.search).has("timedemo");
const dealtSeed = /^[0-9]{1,10}$/.test(new URLSearchParams(location.search).get("seed") || "") ?
  new URLSearchParams(location.search).get("seed") : null;

// Module options for one run: page.js's, with the demo's arguments and
// file, and the hand-over of each recorded game.
function demoOptions(options) {
  const preRun = options.preRun || [];
  const onExit = options.onExit;
  const playing = demoBytes;
  demoBytes = null;
  return Object.assign(options, {
    arguments: (options.arguments || []).concat(playing ? [timed ? "--timedemo" : "--playdemo", "demo.dwd"] :
      dealtSeed ? ["--seed", dealtSeed] : []),
    watchSpeed: () => Number(speedPicker.value),  // read at each sleep of a playback
    preRun: preRun.concat(playing ? [module => module.FS.writeFile("demo.dwd", playing)] : []),
    onGameRecorded: offerGame,
    onExit: status => { onExit(status); if (pendingDemo) playPicked(); },
  });
}

// The bytes of a game just ended, as the link's download.
function offerGame(bytes) {
  if (savedUrl) URL.revokeObjectURL(savedUrl);
  savedUrl = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  saveLink.href = savedUrl;
  saveLink.hidden = false;
}

function playPicked() {
  demoBytes = pendingDemo;
  pendingDemo = null;
  start();
}

// A picked demo: played at once when no run goes on; otherwise the run is
// asked to quit (Escape, held until it ends) and the demo follows.
demoPicker.addEventListener("change", async () => {
  const file = demoPicker.files[0];
  if (!file) return;
  pendingDemo = new Uint8Array(await file.arrayBuffer());
  if (game) holdKey("Escape");  // let go when the run ends
  else playPicked();
});
