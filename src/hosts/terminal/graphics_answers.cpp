#include "hosts/terminal/graphics_answers.h"

namespace terminal {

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
    case decoded_key::kind::position_report: return true;
    default: return false;
    }
}

bool kitty_answer_ok(std::string_view text) {
    if (text.empty() || text[0] != 'G') return false;
    const size_t separator = text.find(';');
    if (separator == std::string_view::npos) return false;
    const std::string_view keys = text.substr(1, separator - 1);
    return keys.find("i=31") != std::string_view::npos && text.substr(separator + 1, 2) == "OK";
}

}  // namespace terminal
