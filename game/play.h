// The game, level and frame loops that main runs between attract screens.
#pragma once

#include <cstdint>
#include <string>

struct Game;

// Reads the map files from dir from now on; null for the working directory.
void set_map_folder(const char *dir);

// The map file of a level (0-based) in that folder: map00.txt, map01.txt,
// map02.txt, then again.
std::string map_name(std::int32_t level);

// Plays at percent (25 to 100) of the game's speed from now on: each frame's
// sleep of the level table times 100 / percent, the levels of no sleep taking
// the last one there is; 100 keeps the table as it is.
void set_pace(std::int32_t percent);

// The sleep after each frame of a level at the pace set.
std::int32_t paced_frame_delay(std::int32_t level);

// Sets up the level given by level: start, flags, map, pace, first picture.
void start_level(Game *game);

// Runs one frame of play, every step in its fixed order.
void play_frame(Game *game, std::int32_t frame);

// Runs one level: its start, then frames until quit, game over or level done;
// between frames, P (or the pad's Start, or a lost focus with autopause)
// holds play still until P again or a quit.
void play_level(Game *game);

// Plays the loaded demo as a game; a timed one sends only its last picture.
void play_demo_game(Game *game);

// Runs one game from reset_game to the high-score update.
void play_game(Game *game);
