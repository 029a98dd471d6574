// The player: keys, movement and eating.
#pragma once

#include <cstdint>

struct Game;
struct Player;

// The direction bits open to the player where it stands.
std::int32_t player_exits(Game *game, Player *player);

// Reads one action code and applies it to the player or the game.
void handle_input(Game *game);

// Steps the player along its direction, wraps it, then eats.
void move_player(Game *game, Player *player);

// Eats the dot or power pellet under the player's centre.
void player_eat(Game *game, Player *player);
