// The rule tests' record: a game over the test layer with its maze written as
// rows of map characters.
#pragma once

#include <cstdint>

struct Game;

// Sets every cell of the game's maze from rows[r][c], one map character a
// cell ('#', '.', '@', '=', '<' or '>'); any other character fails the test.
void set_maze_rows(Game *game, const char *const *rows);

// A record for rule tests: the test layer reset, no scripted draws, quit
// clear, the maze set from rows, no fright running (a full one of 200
// frames), and the actors placed with the player starting at (start_x, start_y).
Game *new_rules_game(const char *const *rows, std::int32_t start_x, std::int32_t start_y);

// Frees a record from new_rules_game and clears quit again.
void delete_rules_game(Game *game);
