// Bracket matching: finding the bracket that matches another, showing it
// (a blink of the cursor or the matched line in the echo line), jumping to
// it, and moving over balanced expressions.
#pragma once
#include <cstdint>
#include <string>

#include "core/text.h"

namespace quern {

struct TextSpot {
  Line* line = nullptr;
  int32_t offset = 0;  // the line's length stands for its line end
};

// Looks for the match of `c` from `from`, stepping before looking. A closer
// looks back for its opener; an opener given explicitly looks forward for
// its closer; anything else looks back for itself. Nested pairs are passed
// over. TRUE with `found` set, FALSE when there is none, ABORT on C-g.
int find_match(TextSpot from, int c, bool explicitChar, TextSpot& found);
// The text "Matches %s" shows for `lp`: tabs expanded, control characters as
// ^X, cut to what the message holds.
std::string matched_line_text(const Line* lp);

int blink_match(int flags, int n);
int goto_match(int flags, int n);
int forward_sexp(int flags, int n);
int backward_sexp(int flags, int n);
// The closing-bracket key of C mode: inserts, re-indents a closing brace,
// shows the match or beeps.
int c_closing_bracket(int flags, int n);

}  // namespace quern
