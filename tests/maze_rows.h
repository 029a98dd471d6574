// Test mazes written as rows of map characters.
#pragma once

struct Game;

// Sets every cell of the game's maze from rows[r][c], one map character a
// cell ('#', '.', '@', '=', '<' or '>'); any other character fails the test.
void set_maze_rows(Game *game, const char *const *rows);
