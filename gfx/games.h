// The graphics layer's hand-over of recorded games: the page keeps every
// game for the player to download; the programs keep theirs in a file named
// with --record. Each layer implements it: the desktop's window.cpp,
// gfx_web.cpp, gfx_null.cpp.
#pragma once

#include <cstdint>

// Non-zero where every game is recorded for the player to keep (the page
// offers each as a download); the programs record only with --record.
int gfx_keeps_games();

// Hands a recorded game's bytes to the player: the page offers them as
// "Save this game"; the programs, which keep theirs in a file, ignore it.
void gfx_offer_game(const unsigned char *bytes, int size);

// The speed a playback is watched at now: asked (--speed) in the programs;
// on the page, the speed its player chose while the demo plays.
int gfx_watch_speed(int asked);

// The seed the platform deals the game about to start, if it deals one:
// 1 with *seed set (0 to 2147483647), or 0 when it deals none (the
// programs; the page when no board serves it, or none came in time).
int gfx_dealt_seed(std::int32_t *seed);
