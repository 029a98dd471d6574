// How the graphics layer takes long sleeps: a plain constant, shared with the
// test library that counts the layer's sleeps. Nothing is included.
#pragma once

// Sleeps longer than this are taken in slices of it, so that a quit asked
// for meanwhile cuts them short; every frame's sleep and every attract
// step's is a single call.
constexpr int SLEEP_SLICE_MS = 100;
