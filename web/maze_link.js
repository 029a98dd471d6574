// Maze sets on the game page and in the editor: a set carried by the
// address's fragment (#maze=...), read and written by the module's own
// link form (web/maze_exports.cpp), and the page's way to the editor. The
// game page calls mazeLinkOptions on the options of each run it starts;
// its first run then plays the fragment's set, through the page's own-maps
// path (useMaps), or says in one line why it cannot and plays the bundled
// maps. Nothing of a fragment is ever put into the page as HTML.
"use strict";

const DotwickMazeLink = (() => {
  // The fragment's text as the address holds it, without its "#"; "" when none.
  function fragment() {
    return location.hash.startsWith("#") ? location.hash.slice(1) : "";
  }

  // Whether the address carries a maze set: its fragment begins with "maze=".
  function carried() {
    return fragment().startsWith("maze=");
  }

  // Reads the fragment text (the module's maze_link_read) into the module's
  // set; null when it was read, or the line that says why not.
  function read(module, text) {
    const bytes = new TextEncoder().encode(text);
    const room = module._maze_link_bytes();
    const copied = Math.min(bytes.length, room);
    module.HEAPU8.set(bytes.subarray(0, copied), module._maze_link());
    if (module._maze_link_read(copied, bytes.length)) return null;
    const at = module._maze_report();
    return new TextDecoder().decode(module.HEAPU8.slice(at, at + module._maze_report_length()));
  }

  // The fragment of the module's set, "maze=1....".
  function make(module) {
    const length = module._maze_link_make();
    const at = module._maze_link();
    return new TextDecoder().decode(module.HEAPU8.slice(at, at + length));
  }

  // Maze i of the module's set as its map file's bytes.
  function fileOf(module, i) {
    const at = module._maze_file(i);
    return module.HEAPU8.slice(at, at + module._maze_file_bytes());
  }

  // The set's map files, name -> bytes, from the module's set.
  function filesOf(module, names) {
    const files = {};
    names.forEach((name, i) => { files[name] = fileOf(module, i); });
    return files;
  }

  return { fragment, carried, read, make, fileOf, filesOf };
})();

// A new set pasted into the address of an open page is read as the page
// first reads one: by loading it again.
window.addEventListener("hashchange", () => { if (DotwickMazeLink.carried()) location.reload(); });

// ---------------------------------------------------------------- the game page

// The options of a run of the game, with the first run set to play the
// set that the address carries (read once the module can be asked, before
// its main reads any map).
let mazeLinkTried = false;
function mazeLinkOptions(options) {
  if (mazeLinkTried || !DotwickMazeLink.carried()) return options;
  mazeLinkTried = true;
  const before = options.onRuntimeInitialized;
  options.onRuntimeInitialized = function () {
    if (before) before.call(this);
    const module = this;
    const why = DotwickMazeLink.read(module, DotwickMazeLink.fragment());
    if (why === null) {
      useMaps(DotwickMazeLink.filesOf(module, MAP_FILES), "Playing the maps of the link.");
      consoleLine("page: playing the maze set of the address's link", false);
    } else {
      consoleLine("page: " + why + "; playing the bundled maps", true);
      mapsUsed.textContent = "Playing the bundled maps: the address's maze link could not be read.";
    }
  };
  return options;
}

// The way to the editor, beside the page's own maps (the editor opens on
// the set the page was given by a link, if any).
(() => {
  const used = document.getElementById("maps-used");
  if (!used) return;
  const link = document.createElement("a");
  link.id = "editor-link";
  link.href = "editor.html" + (DotwickMazeLink.carried() ? location.hash : "");
  link.textContent = "Make your own maps in the editor";
  used.after(document.createElement("br"), link);
})();
