// How the terminal draws the graphics screen, chosen as image tools do:
// the terminal is asked what it can show; the environment (TERM and the
// like, as chafa's terminal database reads it) is the hint used when it
// cannot be asked or does not answer; KALVENDROME_GRAPHICS forces.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/terminal/graphics_answers.h"
#include "hosts/terminal/picture_output.h"

namespace terminal {

// The whole wait for the answers to everything asked at start
// (start_queries.h), these among them.
constexpr int64_t answer_wait_ms = 100;

// What the environment says the terminal has.
struct environment_graphics {
    bool kitty;
    bool sixel;
    colour_depth depth;
    std::string term;  // TERM, for the reason given
};

enum class graphics_query : uint8_t {
    none,                  // standard input or output is not the terminal
    attributes,            // in tmux or screen: DA1 alone
    kitty_and_attributes,  // the kitty query and DA1
};

// term: TERM; multiplexer: TMUX or STY is set.
graphics_query query_for(bool on_terminal, const char* term, bool multiplexer);

// Whether KALVENDROME_GRAPHICS (forced, null when unset) names a kind:
// then nothing is asked.
bool forces_kind(const char* forced);

// forced: KALVENDROME_GRAPHICS (null when unset). answers count only when
// asked is not none. The choice says why it was made.
picture_choice decide_picture(const environment_graphics& environment, const char* forced, graphics_query asked,
                              const graphics_answers& answers);

// What the environment says, from chafa's terminal database.
environment_graphics graphics_of_environment();

// One line for a player: the kind, its colours, and why.
std::string describe_choice(const picture_choice& choice);

}  // namespace terminal
