// The searching primitives shared by the search, incremental search, replace
// and line-filter commands: plain and regular-expression searches through the
// current buffer from the point, and the glue that runs the regular
// expression engine over one line.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace quern {

namespace regex {
struct Compiled;
}

// The compiled form of `pattern`: the cached one when the pattern is the one
// compiled last, else a fresh compile. On failure shows "regexp(3): %s" and
// returns null (nothing stays cached).
regex::Compiled* regex_for(std::string_view pattern);

// The leftmost match of `pattern` in lp's text at or after `from`: -1 when
// the pattern does not compile, 0 without a match, 1 with `start` and
// `length` set. ^ holds only at offset 0 of the line, $ only at its end.
int regex_match_line(const Line* lp, int32_t from, std::string_view pattern, int32_t& start, int32_t& length);
// The greatest start below `before` of a non-empty match, as above.
int regex_match_line_backward(const Line* lp, int32_t before, std::string_view pattern, int32_t& start,
                              int32_t& length);

// Whether two bytes are equal for a plain search with the given case code.
bool search_chars_equal(int a, int b, int caseCode);

// Search for the search pattern from the point of the current window, as a
// regular expression when the regex override is on. On success the point
// moves (forward: after the match; backward: to its start), the match may
// be highlighted, and the result is TRUE; on failure the point stays and the
// result is FALSE (a bad expression has shown its message).
int forward_search();
int backward_search();

// Sets the mark at the other end of the match and shows the region as a
// search-match selection when the visual search match switch is on.
void search_highlight(Line* otherLine, int32_t otherOffset);

}  // namespace quern
