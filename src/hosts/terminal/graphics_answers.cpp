/*
 * Accepts a reply only when it starts with G, has i=31 before its first semicolon and OK right
 * after it.
 */
#include "hosts/terminal/graphics_answers.h"

namespace terminal {

bool kitty_answer_ok(std::string_view text) {
    if (text.empty() || text[0] != 'G') return false;
    const size_t separator = text.find(';');
    if (separator == std::string_view::npos) return false;
    const std::string_view keys = text.substr(1, separator - 1);
    return keys.find("i=31") != std::string_view::npos && text.substr(separator + 1, 2) == "OK";
}

}  // namespace terminal
