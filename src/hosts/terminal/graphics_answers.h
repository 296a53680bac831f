// What a terminal answers when asked which pictures it can show: the kitty
// graphics query, then the primary device attributes (DA1), which every
// terminal answers, so that its answer marks the end of the answers. The
// key decoder tells the answers from keys, however late and however split
// they come (key_decoder.h); start_queries.h asks.
#pragma once

#include <string_view>

namespace terminal {

// A one-pixel image that is only checked (a=q), never shown; tmux and
// screen take an APC string for a title, so there it is not asked.
inline constexpr char kitty_query[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr char attributes_query[] = "\x1b[c";

struct graphics_answers {
    bool attributes = false;  // the DA1 answer came: every answer is in
    bool sixel = false;       // attribute 4 among them
    bool kitty = false;       // the kitty query was answered OK
};

// The kitty answer's string after Esc _ (G keys ; message): image 31 was
// found fine.
bool kitty_answer_ok(std::string_view text);

}  // namespace terminal
