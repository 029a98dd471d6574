// Fuzzing the demo reader: the whole input is checked as a demo file. Any
// input must get an answer (no trap, no hang, no read out of bounds); a
// sound one that is closed must lose its closing record, and no frame, when
// its last byte goes, and must say what it holds within what its bytes can
// hold.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/demo.h"
#include "game/game.h"
#include "gfx/input.h"
#include "gfx/system.h"
#include "gfx/games.h"

// What the reader's module needs of the game and the layer, none of which
// the check calls.
std::int32_t quit = 0;
int read_action() { return ACTION_NONE; }
int random_draw() { return 0; }
void gfx_delay(int) {}
const char *program_name() { return "fuzz_demo"; }
void show_notice(const char *, int) {}
void gfx_offer_game(const unsigned char *, int) {}
int gfx_watch_speed(int asked) { return asked; }
int gfx_dealt_seed(std::int32_t *) { return 0; }
int key_by_name(const char *) { return -1; }
void bind_action_keys(int, const int *, int) {}
int keys_of_action(int, int *) { return 0; }
std::string gfx_config_folder() { return ""; }

namespace {

void require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > static_cast<std::size_t>(DEMO_MAX_BYTES))
        return 0;
    // A copy of its own, so that a read past the end is caught by the sanitizer.
    std::vector<unsigned char> bytes(data, data + size);
    const std::int32_t n = static_cast<std::int32_t>(size);
    DemoSummary summary;
    const DemoFault fault = check_demo(bytes.data(), n, &summary);
    require(fault >= DEMO_SOUND && fault <= DEMO_BAD_SETTINGS);
    require(std::strlen(demo_fault_text(fault)) > 0);
    if (fault != DEMO_SOUND)
        return 0;
    require(summary.format >= 1 && summary.format <= DEMO_FORMAT);
    require(summary.frames >= 0 && summary.frames <= n / 5);
    require(summary.levels >= 0 && summary.levels <= n / 4);
    require(summary.program.size() <= 32);
    require(summary.seeded == 0 || summary.seeded == 1);
    require(summary.pace >= 25 && summary.pace <= 100);
    require(summary.game_changes >= 0 && summary.game_changes <= summary.frames);
    require(summary.level >= 1);
    if (!summary.closed)
        return 0;
    DemoSummary cut;
    require(check_demo(bytes.data(), n - 1, &cut) == DEMO_SOUND);
    require(!cut.closed && cut.frames == summary.frames);
    return 0;
}
