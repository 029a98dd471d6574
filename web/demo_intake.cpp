// What the page asks of the game before it reads a demo file the player
// picks: the largest demo the game reads, so that a larger file is refused
// from its size, unread, as the desktop's reader refuses it.
// Exported to the page (web/CONTRACT.md).
#include <emscripten.h>

#include <cstdint>

#include "game/demo.h"

extern "C" {

// The largest demo file the game reads, in bytes.
EMSCRIPTEN_KEEPALIVE std::int32_t demo_max_bytes() { return DEMO_MAX_BYTES; }

}  // extern "C"
