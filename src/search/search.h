// The searching primitives shared by the search, incremental search, replace
// and line-filter commands: plain and regular-expression searches through the
// current buffer from the point, and the glue that runs the regular
// expression engine over one line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "files/busy.h"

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

// A position in a buffer.
struct TextPos {
  Line* line = nullptr;
  int32_t offset = 0;
  bool operator==(const TextPos&) const = default;
};

// Finds the matches of the search pattern (plain with the case code, or a
// regular expression while the regex override is on) in the current buffer
// without moving the point or showing anything. The loops over many matches
// (replace, the line filters, count-matches) share it, and its stepping
// rule: after an empty match the next search starts one character further,
// and an empty match right where the previous match ended is passed over,
// so that every loop ends and x* between two x's is not found twice.
class MatchFinder {
 public:
  // `regex` overrides the regex switch for this finder (count-matches).
  explicit MatchFinder(bool regex);
  MatchFinder(const MatchFinder&) = delete;
  MatchFinder& operator=(const MatchFinder&) = delete;
  // False when the pattern does not compile (its message shown).
  bool ready() const { return ready_; }
  // Whether a match can span line ends (a plain pattern with a line end).
  bool multiline() const { return segments_.size() > 1; }

  // The next match at or after `from`, as the stepping rule allows. False
  // at the end of the buffer, or when C-g stopped a long walk (interrupted()).
  bool next(TextPos from, TextPos& start, TextPos& end);
  // Where the previous match now ends (a replacement moved it), or no
  // position to forget it.
  void after(TextPos end) { previousEnd_ = end; }
  bool interrupted() const { return interrupted_; }

  // One line's matches for a pattern that is not multiline: the leftmost
  // match in lp at or after `from`, without the stepping rule.
  bool in_line(const Line* lp, int64_t from, int64_t& start, int64_t& end);
  // For a multiline pattern: the match starting in lp at or after `from`.
  bool across(Line* lp, int64_t from, TextPos& start, TextPos& end);

 private:
  bool regex_;
  bool ready_ = true;
  bool exact_;
  std::string pattern_;
  std::vector<std::string_view> segments_;  // of pattern_, cut at its line ends
  regex::Compiled* compiled_ = nullptr;
  TextPos previousEnd_;
  bool interrupted_ = false;
  BusyYield yield_;
};

// Sets the mark at the other end of the match and shows the region as a
// search-match selection when the visual search match switch is on.
void search_highlight(Line* otherLine, int32_t otherOffset);

}  // namespace quern
