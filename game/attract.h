// The attract screen shown between games.
#pragma once

struct Game;

// Runs the attract animation until a mapped key is held; returns its action code.
int run_attract(Game *game);
