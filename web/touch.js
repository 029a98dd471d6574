// Touch and the on-screen controls. A finger on the canvas holds the
// direction it has moved in from where it first touched, as the arrow key
// of that direction is held, until it moves elsewhere or lifts; a finger
// that has not moved far is a tap, which starts a game on the attract
// screen. The buttons pause and go on, end the game (once asked again),
// and open a menu of the next level, an extra life and the end of the game.
// Full screen asks the browser for the canvas and its controls alone.
"use strict";

// How far, in CSS pixels, a finger moves from its first point to steer.
const STEER_DISTANCE = 12;

// The finger that steers: its identifier, first point, and the key it holds
// with the look counts holdKey gave when it took it.
let finger = null;

// The key of a move (dx, dy) from the first point, or "Touch" for a tap.
function keyOfMove(dx, dy) {
  if (Math.max(Math.abs(dx), Math.abs(dy)) < STEER_DISTANCE) return "Touch";
  if (Math.abs(dx) >= Math.abs(dy)) return dx < 0 ? "ArrowLeft" : "ArrowRight";
  return dy < 0 ? "ArrowUp" : "ArrowDown";
}

// Makes the finger hold key, letting go of the one it held.
function fingerHolds(key) {
  if (finger.key === key) return;
  if (finger.key) releaseKey(finger.key, finger.seen);
  finger.key = key;
  finger.seen = holdKey(key);
}

// The touch of that identifier in list, or null.
function touchOf(list, id) {
  for (const touch of list) if (touch.identifier === id) return touch;
  return null;
}

canvas.addEventListener("touchstart", event => {
  event.preventDefault();
  if (!touchDevice) useTouchWords();
  if (document.body.dataset.device !== "touch") useTouchLayout();
  if (finger) return;
  const touch = event.changedTouches[0];
  finger = { id: touch.identifier, x: touch.clientX, y: touch.clientY, key: null, seen: null };
  fingerHolds("Touch");
}, { passive: false });

canvas.addEventListener("touchmove", event => {
  event.preventDefault();
  const touch = finger && touchOf(event.changedTouches, finger.id);
  if (touch) fingerHolds(keyOfMove(touch.clientX - finger.x, touch.clientY - finger.y));
}, { passive: false });

// The steering finger lifted or taken away: its key goes once the game saw it.
function lift(event) {
  event.preventDefault();
  if (!finger || !touchOf(event.changedTouches, finger.id)) return;
  releaseKey(finger.key, finger.seen);
  finger = null;
}
canvas.addEventListener("touchend", lift, { passive: false });
canvas.addEventListener("touchcancel", lift, { passive: false });

// ---------------------------------------------------------------- buttons

const confirmBox = document.getElementById("confirm");
const menu = document.getElementById("menu");
const menuButton = document.getElementById("menu-button");

// Calls action when the button of that id is clicked or tapped.
function onClick(id, action) { document.getElementById(id).addEventListener("click", action); }

onClick("pause", () => pressKey("KeyP"));
// The question "End this game?" is a dialog: the focus goes into it, on
// its gentler answer, and back to Quit once it is answered (Escape answers
// "Play on").
const quitButton = document.getElementById("quit");
function askQuit() {
  confirmBox.hidden = false;
  document.getElementById("quit-no").focus();
}
function answerQuit(end) {
  confirmBox.hidden = true;
  quitButton.focus();
  if (end) pressKey("F12");
}
onClick("quit", askQuit);
onClick("quit-no", () => answerQuit(false));
onClick("quit-yes", () => answerQuit(true));
confirmBox.addEventListener("keydown", event => {
  if (event.key === "Escape") { event.preventDefault(); answerQuit(false); }
});
onClick("menu-button", () => {
  menu.hidden = !menu.hidden;
  menuButton.setAttribute("aria-expanded", String(!menu.hidden));
  fit();
});
onClick("next-level", () => pressKey("F5"));
onClick("extra-life", () => pressKey("F6"));
onClick("end-game", () => pressKey("F12"));

// The pause button says what it will do.
new MutationObserver(() => {
  document.getElementById("pause").textContent =
    document.body.dataset.paused === "yes" ? "Go on" : "Pause";
}).observe(document.body, { attributes: true, attributeFilter: ["data-paused"] });

onClick("full-screen", () => {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  if (!app.requestFullscreen) {
    say("This browser gives no full screen.");
    return;
  }
  app.requestFullscreen().then(() => {
    if (screen.orientation && screen.orientation.lock)
      screen.orientation.lock("landscape").catch(() => {});
  }, error => say("Full screen was refused: " + error.message));
});
