/*
 * Compares two readings of the play screen and puts what changed into sentences. A new stop is
 * said alone; while the stop lasts, each difference is said as a correction; otherwise only the
 * restart and the mover's period note count. The sentences gather in the caller's buffer, cut to
 * its size. The caller keeps the earlier reading, since no state is held here.
 */
#include "reader/note_words.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "reader/time_words.h"

namespace {

// Sentences joined as the announcer joins them.
struct sentences {
    char* text;
    size_t size;
    size_t length;
};

void add(sentences& out, const char* sentence) {
    if (sentence[0] == '\0' || out.length + 1 >= out.size) return;
    // snprintf returns the length the whole sentence would need, not what it stored. A cut
    // sentence therefore pushes length past the buffer, and the clamp below brings it back to the
    // terminator, so that size - length cannot wrap around on the next call.
    const int written =
        std::snprintf(out.text + out.length, out.size - out.length, "%s%s", out.length > 0 ? ". " : "", sentence);
    if (written > 0) out.length += static_cast<size_t>(written);
    if (out.length >= out.size) out.length = out.size - 1;
}

// A note as said inside a sentence: its first letter small ("period 1:
// 38 to go"), the chosen side's mark left out.
void note_text(const char* note, char* text, size_t size) {
    // The mark goes first, so that the letter made small is the first of the note itself and not
    // part of the mark.
    const size_t mark_length = std::strlen(chosen_mark);
    if (std::strncmp(note, chosen_mark, mark_length) == 0) note += mark_length;
    std::snprintf(text, size, "%s", note);
    if (text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
}

void add_side_note(sentences& out, int side, const char* note) {
    char text[64];
    note_text(note, text, sizeof text);
    char sentence[96];
    std::snprintf(sentence, sizeof sentence, "%s, %s", side_name(side), text);
    add(out, sentence);
}

// "White 1 hour 4 minutes 20 seconds", as a correction left it.
void add_clock(sentences& out, int side, const shown_clock& clock) {
    clock_time time{};
    char words[96];
    // A time that does not parse is said as the screen shows it, so a changed clock is never
    // passed over in silence.
    if (parse_time_text(clock.time, time))
        time_in_words(time, true, words, sizeof words);
    else
        std::snprintf(words, sizeof words, "%s", clock.time);
    char sentence[128];
    std::snprintf(sentence, sizeof sentence, "%s %s%s", side_name(side), words,
                  clock.colour == overtime_colour ? " of overtime" : "");
    add(out, sentence);
}

bool differs(const char* before, const char* now) { return std::strcmp(before, now) != 0; }

// Notes that say different things: the chosen side's mark moving to the
// other side changes no count.
bool says_other(const char* before, const char* now) {
    char before_text[64];
    char now_text[64];
    note_text(before, before_text, sizeof before_text);
    note_text(now, now_text, sizeof now_text);
    return differs(before_text, now_text);
}

// While the clocks stand: each change the arbiter made.
void add_corrections(sentences& out, const play_screen_reading& before, const play_screen_reading& now) {
    // A choice that disappears is not said, only one that lands on a side.
    if (now.chosen != before.chosen && now.chosen != no_side) {
        char sentence[32];
        std::snprintf(sentence, sizeof sentence, "%s chosen", side_name(now.chosen));
        add(out, sentence);
    }
    for (int side = side_white; side <= side_black; ++side) {
        const shown_clock& clock = now.clocks[side];
        // A clock that has just come into view counts as changed even if its text is the same.
        if (clock.shown && (!before.clocks[side].shown || differs(clock.time, before.clocks[side].time)))
            add_clock(out, side, clock);
        for (int line : {stop_note_line, period_note_line}) {
            const char* note = now.notes[side][line];
            // An emptied note says nothing; one that merely gained or lost the chosen mark is held
            // back by says_other.
            if (note[0] != '\0' && says_other(before.notes[side][line], note)) add_side_note(out, side, note);
        }
    }
}

}  // namespace

void note_words(const play_screen_reading& before, const play_screen_reading& now, bool in_turn, char* words,
                size_t size) {
    if (size == 0) return;
    words[0] = '\0';
    sentences out{words, size, 0};
    // The return keeps corrections out of the reading in which the stop first appears; later
    // readings are compared with that one. If no side is marked yet, White is named.
    if (now.stopped && !before.stopped) {
        char sentence[48];
        std::snprintf(sentence, sizeof sentence, "Clocks stopped, %s chosen",
                      side_name(now.chosen == no_side ? side_white : now.chosen));
        add(out, sentence);
        return;
    }
    if (now.stopped) {
        add_corrections(out, before, now);
        return;
    }
    // stopped is also false once the play screen is gone, so is_play is needed to tell a restart
    // from leaving play.
    if (before.stopped && now.is_play) add(out, "Clocks started");
    // no_side must be ruled out before mover is used as an index below. A change of mover ends the
    // comparison too, as the two notes would belong to different turns.
    if (now.mover == no_side || now.mover != before.mover || !in_turn) return;
    // The mover's period whenever it changes during the turn.
    const char* note = now.notes[now.mover][period_note_line];
    if (note[0] != '\0' && differs(note, before.notes[now.mover][period_note_line]))
        add_side_note(out, now.mover, note);
}

void turn_note(const play_screen_reading& play, int side, char* words, size_t size) {
    if (size == 0) return;
    // Copied as shown, capital letter included, because it stands as its own sentence, unlike the
    // text in reading_notes.
    std::snprintf(words, size, "%s", play.notes[side][period_note_line]);
}

void reading_notes(const play_screen_reading& play, int side, char* words, size_t size) {
    if (size == 0) return;
    words[0] = '\0';
    const char* note = play.notes[side][period_note_line];
    if (note[0] == '\0') return;
    char text[64];
    note_text(note, text, sizeof text);
    std::snprintf(words, size, ", %s", text);
}
