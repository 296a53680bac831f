/*
 * Turns the hall options into one JSON object telling the page where and as whom to connect, then
 * registers three callbacks through which the board report hands it states, turns and the
 * program's end.
 */
#include "hosts/web/web_board.h"

#include <cstdio>
#include <random>
#include <string>

#include "hosts/hall/board_messages.h"
#include "hosts/hall/board_report.h"
#include "hosts/hall/json_out.h"
#include "hosts/web/web_page.h"

namespace {

// Eight hex digits, zero-padded so the length is fixed: 0x2af gives "000002af".
std::string random_hex() {
    std::random_device device;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(device()));
    return text;
}

void send_state(const std::string& message) { kv_board_state(message.data(), static_cast<int>(message.size())); }
void send_turn(const std::string& message) { kv_board_turn(message.data(), static_cast<int>(message.size())); }
void program_ends() { kv_board_ended(); }

}  // namespace

void begin_web_board(const hall_options& hall, const program_options& program) {
    if (!hall.on) return;
    // Drawn once per run and used in both the source and the client id, so the two carry the same
    // id.
    const std::string run_id = random_hex();
    board_identity who;
    who.hall = hall.address.hall;
    who.board = hall.board;
    who.names[0] = hall.names[0];
    who.names[1] = hall.names[1];
    who.source = "browser:" + run_id;

    // Where and as whom the page connects.
    char broker[hall_host_size + 32];
    format_broker_address(hall.address, broker, sizeof broker);
    json_out link;
    link.open().text("broker", broker).text("hall", who.hall.c_str()).number("board", who.board);
    link.text("topic", board_topic(who.hall, who.board).c_str());
    link.text("client_id", board_client_id(who.hall, who.board, run_id).c_str());
    link.text_or_null("user", hall.user).number("keepalive_seconds", hall.keepalive_seconds).close();
    // Comes before the report begins, so the page has its connection details before any state or
    // turn reaches it.
    kv_board_begin(link.str().data(), static_cast<int>(link.str().size()));

    begin_board_report(who, settings_of(program), {send_state, send_turn, program_ends});
}
