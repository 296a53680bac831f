// The text screen as text: what a .txt shot holds.
#pragma once

#include <string>

#include "platform/front_ends/pc_model.h"

// The 25 rows of the text screen, each in UTF-8 with trailing blanks
// removed and ending in "\n". In graphics mode: the text screen behind it.
std::string text_screen_text(const pc_model& model);
