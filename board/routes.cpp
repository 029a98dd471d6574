// The board's HTTP routes. Every answer carries a Content-Security-Policy
// that allows the page's own files and nothing else; every value a client
// sends reaches the store only as a bound value, and comes back only as
// JSON text, never as markup.
#include "board/routes.h"

#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits.h>
#include <map>
#include <mutex>
#include <sstream>

#include "board/connection.h"
#include "board/limits.h"
#include "board/store.h"
#include "board/verifier.h"
#include "game/demo.h"
#include "mapcheck/maze_link.h"

namespace {

// The refusal of a body over the bound.
constexpr const char *TOO_LARGE = "the request is larger than the board takes";

// The per-address rate table: each address's window start and its count.
struct RateWindow {
    std::int64_t start;
    std::int64_t count;
};
std::mutex rate_lock;
std::map<std::string, RateWindow> rate_table;

// True when address may make one more limited request at now.
bool within_rate(const std::string &address, std::int64_t now)
{
    std::lock_guard<std::mutex> hold(rate_lock);
    if (static_cast<std::int64_t>(rate_table.size()) >= limit(LIMIT_RATE_ADDRESSES) &&
        rate_table.find(address) == rate_table.end()) {
        for (auto it = rate_table.begin(); it != rate_table.end();)
            it = now - it->second.start >= limit(LIMIT_RATE_SECONDS) ? rate_table.erase(it) : std::next(it);
        if (static_cast<std::int64_t>(rate_table.size()) >= limit(LIMIT_RATE_ADDRESSES))
            rate_table.erase(rate_table.begin());
    }
    RateWindow &window = rate_table[address];
    if (now - window.start >= limit(LIMIT_RATE_SECONDS) || now < window.start)
        window = RateWindow{now, 0};
    return ++window.count <= limit(LIMIT_RATE_REQUESTS);
}

// An answer of JSON.
void answer_json(httplib::Response &res, int status, const std::string &json)
{
    res.status = status;
    res.set_content(json, "application/json; charset=utf-8");
}

// A refusal with its reason, as {"reason": "..."}.
void refuse(httplib::Response &res, int status, const std::string &reason)
{
    answer_json(res, status, "{\"reason\":" + json_string(reason) + "}");
}

// Refuses a request over the rate, and says so; true when it was refused.
bool refused_for_rate(const BoardSite *site, const httplib::Request &req, httplib::Response &res)
{
    if (within_rate(req.remote_addr, board_now(site)))
        return false;
    res.set_header("Retry-After", std::to_string(limit(LIMIT_RATE_SECONDS)));
    refuse(res, 429, "too many requests from this address; try again in a minute");
    return true;
}

// Refuses a store's failure: a full disk answers 503.
void refuse_store(httplib::Response &res, StoreResult result)
{
    if (result == STORE_FULL)
        refuse(res, 503, "the board cannot keep anything now (its disk is full); try again later");
    else
        refuse(res, 500, "the board could not keep this");
}

// A whole decimal number from text, within [low, high]; false otherwise.
bool whole_number(const std::string &text, std::int64_t low, std::int64_t high, std::int64_t *value)
{
    if (text.empty() || text.size() > 19)
        return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high)
        return false;
    *value = v;
    return true;
}

void deal(const BoardSite *site, const httplib::Request &req, httplib::Response &res)
{
    if (refused_for_rate(site, req, res))
        return;
    const std::int64_t now = board_now(site);
    // Unused seeds are forgotten a lifetime after they expired: until then
    // a late game is told its seed expired, not that it was never dealt.
    forget_old_seeds(site->store, now - 2 * limit(LIMIT_SEED_SECONDS));
    std::int32_t seed = 0;
    const StoreResult result = deal_seed(site->store, now, &seed);
    if (result != STORE_DONE)
        return refuse_store(res, result);
    answer_json(res, 200, "{\"seed\":" + std::to_string(seed) + "}");
}

// The reason a seed's state refuses a submission.
const char *seed_refusal(SeedState state)
{
    switch (state) {
    case SEED_NEVER_DEALT: return "its seed was never dealt by this board";
    case SEED_USED: return "its seed was already used by another game";
    case SEED_EXPIRED: return "its seed is older than a day";
    case SEED_GOOD: break;
    }
    return "";
}

// The reason the replay of a game played with seed refuses it, or "" when
// it holds: the player's own line first, as the desktop prints it.
std::string replay_refusal(const Replay &replay, std::int64_t seed)
{
    if (!replay.sound || !replay.exact)
        return replay.reason.empty() ? "the replay failed" : replay.reason;
    if (replay.format < DEMO_FORMAT)
        return "made in an older demo format, without a dealt seed";
    if (!replay.seeded || replay.seed != seed)
        return "its draws were not dealt from the seed it names";
    if (replay.game_changes > 0)
        return "it uses a key that changes the game (next level or extra life)";
    if (!replay.closed || !replay.ended)
        return "the game did not end";
    if (!replay.set_played)
        return "its mazes are not the maze set it names";
    return "";
}

// Reads a submission's body into *body, within the body bound; false with
// the refusal answered when it is larger or does not arrive whole.
bool read_game_body(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &read_body,
                    std::string *body)
{
    const std::size_t bound = static_cast<std::size_t>(limit(LIMIT_BODY_BYTES));
    std::int64_t declared = 0;
    bool too_large = req.has_header("Content-Length") &&
                     (!whole_number(req.get_header_value("Content-Length"), 0, INT64_MAX, &declared) ||
                      declared > static_cast<std::int64_t>(bound));
    const bool whole = !too_large && read_body([body, &too_large, bound](const char *data, size_t size) {
        too_large = body->size() + size > bound;
        if (!too_large)
            body->append(data, size);
        return !too_large;
    });
    if (too_large)
        refuse(res, 413, TOO_LARGE);
    else if (!whole)
        refuse(res, 408, "the game did not arrive whole");
    return whole;
}

// Keeps a game its replay accepted, spending its seed, and answers with
// what the replay found. The seed is spent with the game kept, both or
// neither: a game that could not be kept may be sent again, and of two sent
// with one seed only the first kept counts.
void keep_accepted(const BoardSite *site, httplib::Response &res, const std::string &name, std::int64_t seed,
                   const std::string &link, const Replay &replay, const std::string &body)
{
    const KeptBoardGame game = {static_cast<std::int32_t>(seed),
                                name,
                                replay.score,
                                replay.level,
                                replay.frames,
                                replay.pace,
                                link,
                                board_now(site),
                                reinterpret_cast<const unsigned char *>(body.data()),
                                static_cast<std::int32_t>(body.size())};
    std::int64_t id = 0;
    SeedState state = SEED_GOOD;
    const StoreResult result =
        keep_board_game(site->store, &game, board_now(site), limit(LIMIT_SEED_SECONDS), &state, &id);
    if (result != STORE_DONE)
        return refuse_store(res, result);
    if (state != SEED_GOOD)
        return refuse(res, 422, seed_refusal(state));
    answer_json(res, 200,
                "{\"id\":" + std::to_string(id) + ",\"score\":" + std::to_string(replay.score) +
                    ",\"level\":" + std::to_string(replay.level) + ",\"frames\":" + std::to_string(replay.frames) +
                    ",\"maze\":" + json_string(set_name_of(link)) + "}");
}

// The set a submission names, in the form make_link writes (one form for
// each set), into *link: its set= (a "maze=..." form, or an address ending in one, read
// as the editor's links are), or the bundled set when it names none; false with the
// refusal answered when it names none the board can read.
bool submitted_set(const BoardSite *site, const httplib::Request &req, httplib::Response &res, std::string *link)
{
    if (!req.has_param("set")) {
        *link = site->bundled_set;
        if (link->empty())
            refuse(res, 400, "a submission names its maze set: &set=maze=...");
        return !link->empty();
    }
    const std::string given = req.get_param_value("set");
    MazeSet set;
    const LinkRead read = given.size() > static_cast<std::size_t>(LINK_MAX_CHARS)
                              ? LinkRead{LINK_TOO_LONG, 0, 0, 0}
                              : read_link(given.data(), static_cast<std::int32_t>(given.size()), &set);
    if (read.error != LINK_OK) {
        char words[LINK_WORDS_ROOM];
        link_words(&read, words, sizeof words);
        refuse(res, 400, std::string("the maze set named cannot be read: ") + words);
        return false;
    }
    char made[LINK_ROOM];
    make_link(&set, made);
    *link = made;
    return true;
}

// A submission: ?seed=N&name=NAME[&set=maze=...] and the game's demo as the body.
void submit(const BoardSite *site, const httplib::Request &req, httplib::Response &res,
            const httplib::ContentReader &read_body)
{
    if (refused_for_rate(site, req, res))
        return;
    std::int64_t seed = 0;
    const std::string name = req.get_param_value("name");
    if (!whole_number(req.get_param_value("seed"), 0, INT32_MAX, &seed))
        return refuse(res, 400, "a submission names its seed: ?seed=N");
    if (!good_player_name(name))
        return refuse(res, 400, "a name is 1 to " + std::to_string(limit(LIMIT_NAME_CHARS)) + " printable characters");
    std::string link;
    if (!submitted_set(site, req, res, &link))
        return;
    std::string body;
    if (!read_game_body(req, res, read_body, &body))
        return;
    StoreResult result;
    const SeedState state =
        check_seed(site->store, static_cast<std::int32_t>(seed), board_now(site), limit(LIMIT_SEED_SECONDS), &result);
    if (result != STORE_DONE)
        return refuse_store(res, result);
    if (state != SEED_GOOD)
        return refuse(res, 422, seed_refusal(state));
    Replay replay;
    replay_game(reinterpret_cast<const unsigned char *>(body.data()), static_cast<std::int32_t>(body.size()), link,
                &replay);
    const std::string refusal = replay_refusal(replay, seed);
    if (!refusal.empty())
        return refuse(res, 422, refusal);
    keep_accepted(site, res, name, seed, link, replay, body);
}

void show_lists(const BoardSite *site, httplib::Response &res)
{
    const std::vector<BoardList> lists =
        board_lists(site->store, site->bundled_set, static_cast<std::int32_t>(limit(LIMIT_LIST_ENTRIES)));
    std::ostringstream out;
    out << "{\"bundled\":" << json_string(set_name_of(site->bundled_set)) << ",\"lists\":[";
    for (std::size_t l = 0; l < lists.size(); ++l) {
        // A list is named by its set's name, and told from another set of
        // the same name by the set itself: the bundled set's list is the
        // one of the bundled set, not of its name.
        const BoardList &list = lists[l];
        out << (l ? "," : "") << "{\"maze\":" << json_string(set_name_of(list.maze))
            << ",\"set\":" << json_string(list.maze)
            << ",\"bundled\":" << (!list.maze.empty() && list.maze == site->bundled_set ? "true" : "false")
            << ",\"pace\":" << list.pace
            << ",\"entries\":[";
        for (std::size_t e = 0; e < list.entries.size(); ++e) {
            const BoardEntry &entry = list.entries[e];
            out << (e ? "," : "") << "{\"rank\":" << e + 1 << ",\"id\":" << entry.id
                << ",\"name\":" << json_string(entry.name) << ",\"score\":" << entry.score
                << ",\"level\":" << entry.level << ",\"pace\":" << entry.pace << ",\"played\":" << entry.played
                << "}";
        }
        out << "]}";
    }
    out << "]}";
    answer_json(res, 200, out.str());
}

void show_demo(const BoardSite *site, const httplib::Request &req, httplib::Response &res)
{
    std::int64_t id = 0;
    std::string demo;
    if (!whole_number(req.matches[1], 1, INT64_MAX, &id) || !board_game_demo(site->store, id, &demo))
        return refuse(res, 404, "no such game");
    res.set_content(demo, "application/octet-stream");
}

// The type of a served file, by its name's ending; null for one not served.
const char *file_type(const std::string &path)
{
    static const std::pair<const char *, const char *> TYPES[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
    };
    for (const auto &type : TYPES) {
        const std::string end = type.first;
        if (path.size() > end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0)
            return type.second;
    }
    return nullptr;
}

// True when path (as decoded) may name a file of the page's folder: only
// letters, digits, '-', '_', '.' and '/', no part of it starting with a dot;
// the file it names must still resolve (links followed) inside the folder.
bool safe_path(const std::string &path)
{
    if (path.empty() || path[0] != '/' || path.size() > 200)
        return false;
    bool part_start = true;
    for (char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_';
        if (c == '/') {
            part_start = true;
            continue;
        }
        if (!plain && c != '.')
            return false;
        if (c == '.' && part_start)
            return false;
        part_start = false;
    }
    return true;
}

void serve_file(const BoardSite *site, const httplib::Request &req, httplib::Response &res)
{
    std::string path = req.path == "/" ? "/index.html" : req.path;
    const char *type = file_type(path);
    char resolved[PATH_MAX];
    struct stat st;
    if (!safe_path(path) || !type || !realpath((site->pages + path).c_str(), resolved) ||
        std::string(resolved).compare(0, site->pages.size() + 1, site->pages + "/") != 0 ||
        stat(resolved, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(res, 404, "no such file");
    std::ifstream file(resolved, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    res.set_header("Cache-Control", "no-cache");
    res.set_content(bytes.str(), type);
}

// The headers every answer carries.
void add_security_headers(const BoardSite *site, httplib::Response &res)
{
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'" + site->script_hashes + "; style-src 'self'" +
                       site->style_hashes +
                       "; img-src 'self'; connect-src 'self'; worker-src 'self'; manifest-src 'self'; "
                       "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cross-Origin-Resource-Policy", "same-origin");
}

}  // namespace

std::int64_t board_now(const BoardSite *site)
{
    if (site->clock_file.empty())
        return static_cast<std::int64_t>(std::time(nullptr));
    std::ifstream file(site->clock_file);
    long long seconds = 0;
    file >> seconds;
    return seconds;
}

bool good_player_name(const std::string &name)
{
    std::int64_t chars = 0;
    bool only_spaces = true;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2
                                      : (c >> 4) == 0xE   ? 3
                                      : (c >> 3) == 0x1E  ? 4
                                                          : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > name.size())
            return false;
        std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char more = static_cast<unsigned char>(name[i + static_cast<std::size_t>(k)]);
            if ((more & 0xC0) != 0x80)
                return false;
            code = code << 6 | (more & 0x3F);
        }
        static const std::uint32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < SHORTEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
            (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069))
            return false;  // control characters, line breaks, direction overrides
        if (code != ' ')
            only_spaces = false;
        i += static_cast<std::size_t>(length);
        ++chars;
    }
    return chars >= 1 && chars <= limit(LIMIT_NAME_CHARS) && !only_spaces;
}

std::string set_name_of(const std::string &link)
{
    MazeSet set;
    if (read_link(link.data(), static_cast<std::int32_t>(link.size()), &set).error != LINK_OK)
        return "";
    char name[SET_NAME_ROOM];
    set_name(&set, name);
    return name;
}

std::string json_string(const std::string &text)
{
    std::string out = "\"";
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\' || c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

bool serve_board(const BoardSite *site, const std::string &host, int port)
{
    DeadlineServer server;
    const std::size_t threads = static_cast<std::size_t>(limit(LIMIT_THREADS));
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_payload_max_length(static_cast<std::size_t>(limit(LIMIT_BODY_BYTES)));
    server.set_read_timeout(static_cast<time_t>(limit(LIMIT_IDLE_SECONDS)));
    server.set_write_timeout(static_cast<time_t>(limit(LIMIT_IDLE_SECONDS)));
    server.set_keep_alive_max_count(1);
    server.set_post_routing_handler(
        [site](const httplib::Request &, httplib::Response &res) { add_security_headers(site, res); });
    server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty())
            refuse(res, res.status, res.status == 413 ? TOO_LARGE : "a request the board does not take");
    });
    server.Post("/api/seeds", [site](const httplib::Request &req, httplib::Response &res) { deal(site, req, res); });
    server.Post("/api/games", [site](const httplib::Request &req, httplib::Response &res,
                                     const httplib::ContentReader &read_body) { submit(site, req, res, read_body); });
    server.Get("/api/board", [site](const httplib::Request &, httplib::Response &res) { show_lists(site, res); });
    server.Get(R"(/api/games/([0-9]{1,19})/demo)",
               [site](const httplib::Request &req, httplib::Response &res) { show_demo(site, req, res); });
    server.Get(R"(/api/.*)",
               [](const httplib::Request &, httplib::Response &res) { refuse(res, 404, "no such call"); });
    server.Get(R"(/.*)", [site](const httplib::Request &req, httplib::Response &res) { serve_file(site, req, res); });
    // Port 0 takes a free port, which the line below names (the tests' way).
    if (port == 0)
        port = server.bind_to_any_port(host);
    else if (!server.bind_to_port(host, port))
        port = -1;
    if (port <= 0)
        return false;
    std::printf("dotwick_board: serving http://%s:%d/\n", host.c_str(), port);
    std::fflush(stdout);
    return server.listen_after_bind();
}
