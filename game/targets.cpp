// The --record target against the files a run reads or keeps: the same file
// by device and inode (links, hard links), or, for a file that is not there
// yet, the same name in the same folder.
#include "game/targets.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "game/keep.h"
#include "game/play.h"
#include "game/rules.h"
#include "gfx/places.h"
#include "util/text.h"

namespace {

namespace fs = std::filesystem;

// The folder that holds path, "." for a bare name.
fs::path folder_of(const fs::path &path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// True when a and b are one file, or one name in one folder where nothing is yet.
bool same_file(const std::string &a, const std::string &b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;
    const fs::path path_a = a, path_b = b;
    return path_a.filename() == path_b.filename() && fs::equivalent(folder_of(path_a), folder_of(path_b), error);
}

// True when target is a file the kept scores' writer makes beside file: its
// lock, or a temporary file (its name, TEMP_FILE_INFIX and more).
bool beside_store(const std::string &target, const std::string &file)
{
    const fs::path target_path = target, file_path = file;
    const std::string prefix = file_path.filename().string() + TEMP_FILE_INFIX;
    std::error_code error;
    return target_path.filename().string().compare(0, prefix.size(), prefix) == 0 &&
           fs::equivalent(folder_of(target_path), folder_of(file_path), error);
}

// True when path is a plain file (through its links), or nothing is there.
bool plain_or_new(const std::string &path)
{
    std::error_code error;
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found)
        return true;
    return fs::status(path, error).type() == fs::file_type::regular;
}

// What target would be written over, as its line says (the door escapes the
// map's name in it); "" for nothing kept or read.
std::string what_target_is(const Options *options, const std::string &target)
{
    for (std::int32_t level = 0; level < MAP_FILE_COUNT; ++level)
        if (same_file(target, map_name(level)))
            return "it is the map " + map_name(level) + " the game reads";
    const std::string scores = scores_path();
    const std::string store = scores.empty() ? "" : store_file(scores);
    if (same_file(target, store))
        return "it is the kept scores";
    if (!store.empty() && (same_file(target, store_lock_file(store)) || beside_store(target, store)))
        return "it is one of the kept scores' own files";
    if (same_file(target, options->config ? options->config : settings_path()))
        return "it is the settings file";
    if (options->demo_path && same_file(target, options->demo_path))
        return "it is the demo played";
    return "";
}

}  // namespace

bool record_target_allowed(const Options *options)
{
    if (!options->record_path)
        return true;
    const std::string target = options->record_path;
    const std::string why = plain_or_new(target) ? what_target_is(options, target)
                                                 : "it is neither a plain file nor a new name";
    if (why.empty())
        return true;
    say(SAY_ERROR_NOTICE, "Demo {}: cannot be recorded: {}\n", {target, why});
    return false;
}
