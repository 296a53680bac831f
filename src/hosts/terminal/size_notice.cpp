/*
 * Checks a terminal's size against the least in both directions and words a one-line notice from
 * the same constants.
 */
#include "hosts/terminal/size_notice.h"

#include <iterator>

namespace terminal {

bool too_small_for_a_screen(int columns, int rows) { return columns < least_columns || rows < least_rows; }

std::string size_notice(int columns, int rows) {
    const std::string least = std::to_string(least_columns) + "x" + std::to_string(least_rows);
    const std::string now = std::to_string(columns) + "x" + std::to_string(rows);
    const std::string forms[] = {
        "The terminal is " + now + "; the clock needs at least " + least + ".",
        "Too small: needs at least " + least + " (now " + now + ")",
        "Needs at least " + least + " (now " + now + ")",
        "Needs " + least + " (now " + now + ")",
        "Needs " + least,
    };
    // Longest first, so the first fit wins: at 40x10 the forms of 54 and 43 characters fail and
    // the third, of 32, is returned.
    for (const std::string& form : forms)
        if (static_cast<int>(form.size()) <= columns) return form;
    // A negative width would turn into a huge size_t and keep the whole text.
    return forms[std::size(forms) - 1].substr(0, static_cast<size_t>(columns > 0 ? columns : 0));
}

}  // namespace terminal
