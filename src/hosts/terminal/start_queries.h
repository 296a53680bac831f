// Everything the terminal is asked at start: which pictures it can show
// (graphics_answers.h) and where the cursor is, where the text screen
// begins. All of it goes at once, and the answers are waited for once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/graphics_answers.h"
#include "hosts/terminal/graphics_choice.h"
#include "hosts/terminal/key_decoder.h"

namespace terminal {

inline constexpr char position_query[] = "\x1b[6n";

// How long after asking an answer is still told from keys: a slow link
// may bring it long after the wait for it.
inline constexpr int64_t late_answers_watch_ms = 3000;

struct start_queries {
    std::string bytes;  // the queries, in the order they are answered
    bool position = false;
    // Whose answer comes last: every other answer is in once it is.
    decoded_key::kind last = decoded_key::kind::device_attributes;
    int64_t wait_ms = answer_wait_ms;  // for all of them together
};

// graphics: what to ask about pictures; position: whether to ask where the
// cursor is. The kitty query goes first, DA1 last, as before the position
// was asked with them.
start_queries start_queries_for(graphics_query graphics, bool position);

// What the terminal answered while it was asked, and what was typed
// meanwhile.
struct terminal_answers {
    graphics_answers graphics;
    int position_row = -1;  // 1-based; -1: no answer
    int position_column = -1;
    std::vector<decoded_key> typed;
};

// Notes an answer the decoder gave; false for a key, which is the
// caller's.
bool note_answer(terminal_answers& answers, const decoded_key& key);

// Whether the wait that began at asked_ms is over at now_ms: the last
// answer is in, or the wait's time is up, whatever else came or not.
bool start_wait_over(const start_queries& queries, const terminal_answers& answers, int64_t asked_ms, int64_t now_ms);

// Writes the queries at once, then reads until start_wait_over, through the
// decoder, which goes on telling later answers from keys.
void ask_terminal(int fd, const start_queries& queries, key_decoder& decoder, terminal_answers& answers);

}  // namespace terminal
