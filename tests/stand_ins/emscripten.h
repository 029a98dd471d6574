// Stands in for Emscripten's header where a page source is built natively
// for a test: its export marker, and nothing else, is used there.
#pragma once
#define EMSCRIPTEN_KEEPALIVE
