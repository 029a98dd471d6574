// The board page: the lists the board serves (api/board), the top games of
// each maze set, named by its three maps (the bundled set first), games at
// a gentler pace in lists of their own; "Watch" plays a stored game on the
// game page. With ?maze=NAME in the address (the name the editor links
// to), that set's lists alone. Everything from the
// board is put on the page as text (textContent), never as markup.
"use strict";

const listsBox = document.getElementById("lists");
const boardStatus = document.getElementById("board-status");
const speedPicker = document.getElementById("speed");
const onlyMaze = new URLSearchParams(location.search).get("maze");

function cell(row, text, number) {
  const td = document.createElement("td");
  td.textContent = String(text);
  if (number) td.className = "number";
  row.appendChild(td);
  return td;
}

function paceName(pace) { return pace >= 100 ? "full" : pace + "%"; }

function listHeading(list) {
  const mazes = list.bundled ? "The bundled mazes" : "Mazes " + list.maze;
  return mazes + (list.pace >= 100 ? "" : ", at a gentler pace (" + paceName(list.pace) + ")");
}

function watchLink(id) {
  const a = document.createElement("a");
  a.textContent = "Watch";
  a.className = "watch";
  a.href = "index.html?watch=" + encodeURIComponent(String(id)) + "&speed=" + speedPicker.value;
  return a;
}

function showList(list) {
  const heading = document.createElement("h2");
  heading.textContent = listHeading(list);
  const table = document.createElement("table");
  table.dataset.maze = list.maze;
  table.dataset.pace = String(list.pace);
  const head = table.createTHead().insertRow();
  for (const title of ["Rank", "Name", "Score", "Level", "Date", "Pace", ""]) {
    const th = document.createElement("th");
    th.textContent = title;
    head.appendChild(th);
  }
  const body = table.createTBody();
  for (const entry of list.entries) {
    const row = body.insertRow();
    row.dataset.id = String(entry.id);
    cell(row, entry.rank, true);
    cell(row, entry.name, false).className = "name";
    cell(row, entry.score, true);
    cell(row, entry.level, true);
    cell(row, new Date(entry.played * 1000).toISOString().slice(0, 10), false);
    cell(row, paceName(entry.pace), false);
    cell(row, "", false).appendChild(watchLink(entry.id));
  }
  listsBox.append(heading, table);
}

async function showBoard() {
  try {
    const res = await fetch("api/board", { cache: "no-store" });
    const board = await res.json();
    const lists = board.lists.filter(list => !onlyMaze || list.maze === onlyMaze);
    listsBox.replaceChildren();
    for (const list of lists) showList(list);
    boardStatus.textContent = lists.length ? "" : "No games on the board yet.";
    document.body.dataset.state = "shown";
  } catch (error) {
    boardStatus.textContent = "The board could not be read: " + error;
    document.body.dataset.state = "failed";
  }
}

speedPicker.addEventListener("change", () => {
  for (const a of document.querySelectorAll("a.watch"))
    a.href = a.href.replace(/speed=[0-9]+/, "speed=" + speedPicker.value);
});
showBoard();
