/*
 * Settles on one picture kind, and a sentence saying why, from a forced name, the terminal's
 * answers and the environment's hints, in that order of precedence. What query_for returns must
 * reach decide_picture along with the answers, since it tells a terminal that was not asked from
 * one that stayed silent. No state is kept between calls.
 */
#include "hosts/terminal/graphics_choice.h"

#include <cstring>

namespace terminal {

namespace {

// A null text matches nothing, so query_for can pass an unset TERM.
bool starts_with(const char* text, const char* prefix) {
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

const char* kind_name(picture_kind kind) {
    switch (kind) {
    case picture_kind::kitty: return "kitty graphics";
    case picture_kind::sixel: return "sixel graphics";
    // Texts over the picture are block symbols too, as the verbose line says.
    case picture_kind::symbols:
    case picture_kind::texts: return "block symbols";
    }
    return "";
}

const char* depth_name(colour_depth depth) {
    switch (depth) {
    case colour_depth::sixteen: return "16 colours";
    case colour_depth::indexed_256: return "256 colours";
    case colour_depth::direct: return "true colour";
    }
    return "";
}

// known tells a match from the fallback, since texts is returned both for its own name and for one
// that matches nothing. Matching is exact, case included, and forced must not be null.
picture_kind forced_kind(const char* forced, bool& known) {
    known = true;
    if (std::strcmp(forced, "kitty") == 0) return picture_kind::kitty;
    if (std::strcmp(forced, "sixel") == 0) return picture_kind::sixel;
    if (std::strcmp(forced, "symbols") == 0) return picture_kind::symbols;
    if (std::strcmp(forced, "texts") == 0) return picture_kind::texts;
    // The lines (lines_view.h) show no picture at all.
    if (std::strcmp(forced, "lines") == 0) return picture_kind::texts;
    known = false;
    return picture_kind::texts;
}

// Sets kind as well as returning the reason; kitty is tested first, so it wins when both flags are
// set.
std::string from_environment(const environment_graphics& environment, picture_kind& kind) {
    const std::string term = "TERM=" + (environment.term.empty() ? std::string("(unset)") : environment.term);
    if (environment.kitty) {
        kind = picture_kind::kitty;
        return "the environment (" + term + ") has kitty graphics";
    }
    if (environment.sixel) {
        kind = picture_kind::sixel;
        return "the environment (" + term + ") has sixel graphics";
    }
    kind = picture_kind::texts;
    return "the environment (" + term + ") has no pixel graphics";
}

}  // namespace

bool forces_kind(const char* forced) {
    bool known = false;
    if (forced != nullptr) forced_kind(forced, known);
    return known;
}

// The prefix test also catches a TERM such as screen-256color when multiplexer is false.
graphics_query query_for(bool on_terminal, const char* term, bool multiplexer) {
    if (!on_terminal) return graphics_query::none;
    if (multiplexer || starts_with(term, "screen") || starts_with(term, "tmux")) return graphics_query::attributes;
    return graphics_query::kitty_and_attributes;
}

picture_choice decide_picture(const environment_graphics& environment, const char* forced, graphics_query asked,
                              const graphics_answers& answers) {
    // The depth comes from the environment in every case; a forced name or an answer changes only
    // kind and why.
    picture_choice choice{picture_kind::texts, environment.depth, {}};
    bool known = false;
    if (forced != nullptr) choice.kind = forced_kind(forced, known);
    if (known) {
        choice.why = std::string("KALVENDROME_GRAPHICS=") + forced + " forces it";
        return choice;
    }
    if (asked == graphics_query::none) {
        choice.why = "standard input or output is not a terminal, so it was not asked; " +
                     from_environment(environment, choice.kind);
    } else if (!answers.attributes) {
        // Without the DA1 answer even a kitty OK that did come is ignored. from_environment sets
        // choice.kind while its text is appended.
        choice.why = "the terminal did not answer within " + std::to_string(answer_wait_ms) + " ms; " +
                     from_environment(environment, choice.kind);
    } else {
        // The terminal's answer wins over the environment: TERM is often
        // the same in terminals that differ.
        const char* who = asked == graphics_query::attributes ? "tmux or screen" : "the terminal";
        if (answers.kitty) {
            choice.kind = picture_kind::kitty;
            choice.why = std::string(who) + " answered the kitty graphics query";
        } else if (answers.sixel) {
            choice.kind = picture_kind::sixel;
            choice.why = std::string(who) + " has sixel among its device attributes";
        } else {
            choice.kind = picture_kind::texts;
            choice.why = std::string(who) + " answered with neither sixel nor kitty graphics";
        }
    }
    // Only a name that forced_kind did not know gets here, as a known one returned earlier; an
    // empty value adds no note.
    if (forced != nullptr && *forced != '\0')
        choice.why += std::string(" (KALVENDROME_GRAPHICS=") + forced + " is not a kind)";
    return choice;
}

// For texts at indexed_256 the line begins "block symbols in 256 colours, the texts as text: " and
// ends with why; kitty and sixel name no depth.
std::string describe_choice(const picture_choice& choice) {
    std::string line = kind_name(choice.kind);
    if (choice.kind == picture_kind::texts || choice.kind == picture_kind::symbols)
        line += std::string(" in ") + depth_name(choice.depth);
    if (choice.kind == picture_kind::texts) line += ", the texts as text";
    return line + ": " + choice.why;
}

}  // namespace terminal
