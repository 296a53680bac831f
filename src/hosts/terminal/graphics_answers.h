// What a terminal answers when asked which pictures it can show: the kitty
// graphics query, then the primary device attributes (DA1), which every
// terminal answers, so that its answer marks the end of the answers. The
// key decoder tells the answers from keys, however late and however split
// they come (key_decoder.h); here they are gathered.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace terminal {

// A one-pixel image that is only checked (a=q), never shown, and DA1.
inline constexpr char kitty_and_attributes_query[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// tmux and screen take an APC string for a title: there DA1 alone.
inline constexpr char attributes_query[] = "\x1b[c";

// How long after asking an answer is still told from keys: a slow link
// may bring it long after the wait for it.
inline constexpr int64_t late_answers_watch_ms = 3000;

struct graphics_answers {
    bool attributes = false;  // the DA1 answer came: every answer is in
    bool sixel = false;       // attribute 4 among them
    bool kitty = false;       // the kitty query was answered OK
};

// What the terminal answered while it was asked, and what was typed
// meanwhile.
struct terminal_answers {
    graphics_answers graphics;
    std::vector<decoded_key> typed;
};

// Notes an answer the decoder gave; false for a key, which is the
// caller's.
bool note_answer(terminal_answers& answers, const decoded_key& key);

// The kitty answer's string after Esc _ (G keys ; message): image 31 was
// found fine.
bool kitty_answer_ok(std::string_view text);

}  // namespace terminal
