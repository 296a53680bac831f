/*
 * Builds the query bytes sent at start, records the decoded replies and decides when waiting can
 * stop. start_queries_for fixes which reply comes last, note_answer fills terminal_answers, and
 * start_wait_over looks there for that reply.
 */
#include "hosts/terminal/start_queries.h"

namespace terminal {

start_queries start_queries_for(graphics_query graphics, bool position) {
    start_queries queries;
    if (graphics == graphics_query::kitty_and_attributes) queries.bytes += kitty_query;
    if (position) queries.bytes += position_query;
    if (graphics != graphics_query::none) queries.bytes += attributes_query;
    queries.position = position;
    // With nothing asked this still names a position report, which start_wait_over never waits for
    // because bytes is empty.
    queries.last =
        graphics != graphics_query::none ? decoded_key::kind::device_attributes : decoded_key::kind::position_report;
    return queries;
}

bool note_answer(terminal_answers& answers, const decoded_key& key) {
    switch (key.type) {
    case decoded_key::kind::device_attributes:
        answers.graphics.attributes = true;
        answers.graphics.sixel = key.sixel;
        return true;
    case decoded_key::kind::graphics_answer:
        // Nothing typed makes one: it is the terminal's, whatever it says.
        if (key.kitty_ok) answers.graphics.kitty = true;
        return true;
    case decoded_key::kind::position_report:
        answers.position_row = key.row;
        answers.position_column = key.column;
        return true;
    default: return false;
    }
}

bool start_wait_over(const start_queries& queries, const terminal_answers& answers, int64_t asked_ms, int64_t now_ms) {
    if (queries.bytes.empty()) return true;
    // position_row stays -1 until note_answer stores a report, so 0 or more means it came.
    const bool last_in =
        queries.last == decoded_key::kind::device_attributes ? answers.graphics.attributes : answers.position_row >= 0;
    return last_in || now_ms - asked_ms >= queries.wait_ms;
}

}  // namespace terminal
