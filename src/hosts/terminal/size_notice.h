// A terminal too small to show a screen: one line instead, saying how large
// it must be, while the program goes on underneath.
#pragma once

#include <string>

namespace terminal {

// The text screen is 80 columns wide; 14 rows give each of the title's
// texts a row of its own, and the dialog follows its cursor.
constexpr int least_columns = 80;
constexpr int least_rows = 14;

bool too_small_for_a_screen(int columns, int rows);

// The longest of the notice's forms that fits in columns, cut to them if
// none does.
std::string size_notice(int columns, int rows);

}  // namespace terminal
