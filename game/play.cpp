// The game, level and frame loops, and the start of each level.
#include "game/play.h"

#include <string>

#include "draw/canvas.h"
#include "draw/scene.h"
#include "draw/status.h"
#include "game/demo.h"
#include "game/game.h"
#include "game/ghost.h"
#include "game/maze.h"
#include "game/player.h"
#include "gfx/gfx.h"

namespace {

// Pace and fright length of the first thirteen levels; later ones keep the last.
struct LevelPace {
    std::int32_t fright_frames, frame_delay;
};
// clang-format off
constexpr LevelPace LEVELS[] = {
    {200, 35}, {180, 32}, {160, 28}, {140, 24}, {120, 22}, {100, 20}, {100, 18},
    {80, 15},  {60, 10},  {40, 8},   {25, 5},   {15, 2},   {5, 0},
};
// clang-format on
constexpr std::int32_t LAST_LEVEL = sizeof LEVELS / sizeof LEVELS[0] - 1;

// The pace set_pace took, in percent of the game's speed.
std::int32_t pace_percent = 100;

constexpr int LEVEL_START_PAUSE_MS = 1500;
constexpr int PAUSED_LOOK_MS = 20;  // while paused, the sleep between looks at the keys

// Where the player starts on a map without a start marker: cell (15, 12).
constexpr std::int32_t DEFAULT_START_COL = 15;
constexpr std::int32_t DEFAULT_START_ROW = 12;

// The folder the map files are read from, with its separator; empty for the
// working directory.
std::string map_folder;

// The map file of a level: map00.txt, map01.txt, map02.txt, then again.
std::string map_name(std::int32_t level)
{
    return map_folder + MAP_FILE_NAMES[fold(level, MAP_FILE_COUNT)];
}

const LevelPace &level_pace(std::int32_t level)
{
    if (level < 0)
        level = 0;
    if (level > LAST_LEVEL)
        level = LAST_LEVEL;
    return LEVELS[level];
}

// Asked while a map file is read: a file that never ends must not hold the
// game, so a quit from the keyboard or from outside stops the read and ends
// the game as it does in play.
bool keep_reading_map()
{
    if (read_action() == ACTION_QUIT)
        quit = 1;
    return !quit;
}

// Holds play still until a second P (or Start), or a quit: the sign shown, short
// sleeps, and nothing of the game touched but the quit flag.
void hold_paused(Game *game)
{
    show_paused(game->window, 1);
    while (pause_request() != PAUSE_TOGGLE) {
        if (read_action() == ACTION_QUIT) {
            quit = 1;
            break;
        }
        gfx_delay(PAUSED_LOOK_MS);
    }
    show_paused(game->window, 0);
}

// Between frames: a request to pause holds play still, unless the frame
// just ended the level, the game or the program.
void pause_if_asked(Game *game)
{
    const int request = pause_request();
    if (request != PAUSE_NONE && !quit && !game->game_over && !game->level_done)
        hold_paused(game);
}

}  // namespace

void set_map_folder(const char *dir)
{
    map_folder = dir ? dir : "";
    if (!map_folder.empty() && map_folder.back() != '/')
        map_folder += '/';
}

void set_pace(std::int32_t percent) { pace_percent = percent; }

std::int32_t paced_frame_delay(std::int32_t level)
{
    const std::int32_t delay = level_pace(level).frame_delay;
    if (pace_percent >= 100)
        return delay;
    std::int32_t base = delay;
    for (std::int32_t i = level < LAST_LEVEL ? level : LAST_LEVEL; base == 0 && i >= 0; --i)
        base = LEVELS[i].frame_delay;
    return (base * 100 + pace_percent / 2) / pace_percent;  // rounded to the nearest ms
}

void start_level(Game *game)
{
    game->player.start_x = DEFAULT_START_COL * CELL_SIZE;
    game->player.start_y = DEFAULT_START_ROW * CELL_SIZE;
    game->fright_timer = 0;
    game->game_over = 0;
    game->level_done = 0;
    load_level_map(game, map_name(game->level).c_str(), keep_reading_map);
    if (quit)
        return;  // asked for while the map was read
    const LevelPace &pace = level_pace(game->level);
    game->fright_frames = pace.fright_frames;
    game->frame_delay = paced_frame_delay(game->level);

    clear_canvas(game);
    draw_maze(game, 0);
    draw_status(game);
    flush_canvas(game);
    pace_sleep(LEVEL_START_PAUSE_MS);
}

void play_frame(Game *game, std::int32_t frame)
{
    clear_canvas(game);
    handle_input(game);
    if (game->fright_timer > 0)
        --game->fright_timer;
    draw_maze(game, frame);
    for (Ghost &ghost : game->ghosts) {
        move_ghost(game, &ghost);
        draw_ghost(game, &ghost);
    }
    move_player(game, &game->player);
    draw_player(game, &game->player, frame);
    draw_status(game);
    flush_canvas(game);
    end_frame(game);
    pace_sleep(game->frame_delay);
}

void play_level(Game *game)
{
    start_level(game);
    reset_actors(game);
    // Flags raised during a frame are seen only here, after its sleep.
    for (std::int32_t frame = 1; !quit && !game->game_over && !game->level_done; ++frame) {
        play_frame(game, frame);
        pause_if_asked(game);
    }
}

void play_demo_game(Game *game)
{
    const bool timed = demo_timed();
    hold_pictures(timed);
    play_game(game);
    hold_pictures(0);
    if (timed)
        send_whole_canvas(game);
}

void play_game(Game *game)
{
    reset_game(game);
    start_demo_game();
    while (!quit && !game->game_over)
        play_level(game);
    end_demo_game(game);
    if (game->score > game->high_score)
        game->high_score = game->score;
}
