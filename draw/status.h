// The numbers the player sees: the status row and the attract-screen scores.
#pragma once

struct Game;

// Awards any extra life, then draws score, spare lives and level on the top row.
void draw_status(Game *game);

// Draws the TOP and YOU labels with the best and the last score.
void draw_scores(Game *game);
