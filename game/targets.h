// The files a run reads or keeps, and the check that --record names none of
// them: a demo written over a map, the kept scores or the settings would
// destroy what the player had.
#pragma once

#include "game/options.h"

// Before any display opens: true when options names no --record file, or
// one that is a plain file or a new name and none of the files this run
// reads or keeps (the maps, the kept scores, their lock and temporary files,
// the settings file, the demo played), by name or as the same file through
// links. Otherwise one line names the file and why, and false.
bool record_target_allowed(const Options *options);
