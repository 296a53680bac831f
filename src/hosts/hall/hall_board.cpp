/*
 * Joins one board of a hall to the running clock. It gathers the link's settings, the board's
 * identity and the game's rules in one heap object, opens the link, and later hands the reporting
 * code three plain functions to call. Those functions carry no context, so they reach the object
 * through a file-level pointer, which is set only once the link has opened. Preparation therefore
 * comes first; beginning without it does nothing. Messages pass from the report through these
 * functions into the link, and the last one finishes the link and tells the user what stayed
 * queued.
 */
#include "hosts/hall/hall_board.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "hosts/hall/board_link.h"
#include "hosts/hall/board_messages.h"
#include "hosts/hall/board_report.h"

namespace {

// At the end, how long the board waits for the broker to take the rest.
constexpr int finish_wait_ms = 3000;

struct hall_board {
    board_link link;
    board_link_settings settings;
    board_identity who;
    game_settings game_rules;
};

// Owns the object from a successful prepare onward. It is not freed, because program_ends still
// needs the link, the queue's path and the identity.
hall_board* board = nullptr;

void say(const std::string& text) { std::fprintf(stderr, "kalvendrome: %s\n", text.c_str()); }

void send_state(const std::string& message) { board->link.set_state(message); }
void send_turn(const std::string& message) { board->link.send_turn(message); }

void program_ends() {
    const size_t left = board->link.finish(finish_wait_ms);
    if (left > 0)
        say(std::to_string(left) + (left == 1 ? " turn" : " turns") + " the hall has not taken yet: kept in '" +
            board->settings.queue_path + "', sent by the next start of board " + std::to_string(board->who.board) +
            " of hall " + board->who.hall);
}

// $XDG_STATE_HOME/kalvendrome/hall, or ~/.local/state/kalvendrome/hall.
bool make_queue_folder(std::string& folder, char* message, size_t message_size) {
    const char* state_home = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state_home != nullptr && state_home[0] == '/') {
        folder = state_home;
    } else if (home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/state";
    } else {
        std::snprintf(message, message_size, "--hall needs HOME or XDG_STATE_HOME for the board's queue of turns");
        return false;
    }
    for (const char* part : {"/kalvendrome", "/hall"}) {
        folder += part;
        // Starts at 1 so that the root slash gives no empty prefix, and runs to size() so that the
        // whole path counts as one too. With HOME=/home/ann the first round tries /home,
        // /home/ann, /home/ann/.local and so on down to kalvendrome; the second walks them again,
        // passing over EEXIST, and adds hall.
        for (size_t slash = 1; slash <= folder.size(); ++slash) {
            if (slash != folder.size() && folder[slash] != '/') continue;
            const std::string prefix = folder.substr(0, slash);
            if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
                std::snprintf(message, message_size, "cannot make the folder '%s' for the hall's queue: %s",
                              prefix.c_str(), std::strerror(errno));
                return false;
            }
        }
    }
    return true;
}

std::string random_hex() {
    std::random_device device;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(device()));
    return text;
}

}  // namespace

bool hall_board_built() { return true; }

bool prepare_hall_board(const hall_options& hall, const program_options& program, int& exit_code, char* message,
                        size_t message_size) {
    auto* prepared = new hall_board;
    board_link_settings& settings = prepared->settings;
    settings.address = hall.address;
    settings.user = hall.user;
    if (!settings.user.empty()) {
        const char* password = std::getenv(hall_password_variable);
        if (password != nullptr) settings.password = password;
    }
    settings.keepalive_seconds = hall.keepalive_seconds;
    settings.topic = board_topic(hall.address.hall, hall.board);
    const std::string run_id = random_hex();
    settings.client_id = board_client_id(hall.address.hall, hall.board, run_id);
    settings.say = say;

    std::string folder;
    if (!make_queue_folder(folder, message, message_size)) {
        exit_code = exit_hall_queue;
        delete prepared;
        return false;
    }
    // Unlike the client id, this holds no run_id: the next start of the same board has to find the
    // same file. Hall spring, board 7 gives spring-board-7.queue.
    settings.queue_path = folder + "/" + hall.address.hall + "-board-" + std::to_string(hall.board) + ".queue";

    prepared->who.hall = hall.address.hall;
    prepared->who.board = hall.board;
    prepared->who.names[0] = hall.names[0];
    prepared->who.names[1] = hall.names[1];
    // Zero-filled, and gethostname is told one byte less than the size, so the name ends in a NUL
    // even when it is cut short.
    char host_name[64] = "";
    gethostname(host_name, sizeof host_name - 1);
    prepared->who.source = std::string(host_name) + ":" + std::to_string(getpid()) + ":" + run_id;
    prepared->game_rules = settings_of(program);

    std::string why_not;
    if (!prepared->link.open(settings, why_not)) {
        std::snprintf(message, message_size, "--hall: %s", why_not.c_str());
        // The reason's wording picks the exit code. Both texts that load_mosquitto builds contain
        // libmosquitto, so rewording them can turn a 69 into a 73.
        exit_code = why_not.find("libmosquitto") != std::string::npos ? exit_hall_unavailable : exit_hall_queue;
        delete prepared;
        return false;
    }
    board = prepared;
    return true;
}

void begin_hall_board() {
    if (board == nullptr) return;
    begin_board_report(board->who, board->game_rules, {send_state, send_turn, program_ends});
    board->link.begin();
}
