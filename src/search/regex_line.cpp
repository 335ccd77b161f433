// The engine applied to buffer lines, with the one-entry cache of the last
// compiled pattern.
#include <string>

#include "core/editor.h"
#include "minibuffer/echo.h"
#include "search/regex.h"
#include "search/search.h"

namespace quern {

// The pointer belongs to the search state and is valid until a call with a different pattern. A
// failed compile leaves the cache empty, so the same bad pattern is compiled and reported again
// next time.
regex::Compiled* regex_for(std::string_view pattern) {
  SearchState& s = ed().search;
  if (s.compiled && s.compiled->pattern == pattern) return s.compiled.get();
  s.compiled.reset();
  std::string error;
  s.compiled = regex::compile(pattern, error);
  if (!s.compiled) {
    echo_message("regexp(3): %s", {error});
    return nullptr;
  }
  ++s.compiles;
  return s.compiled.get();
}

// Returns -1 for a bad pattern, 0 for no match and 1 for a match; `start` and `length` are written
// only with 1.
int regex_match_line(const Line* lp, int32_t from, std::string_view pattern, int32_t& start, int32_t& length) {
  regex::Compiled* re = regex_for(pattern);
  if (!re) return -1;
  regex::Span m;
  if (!regex::search(*re, lp->text(), lp->used, from, m)) return 0;
  start = static_cast<int32_t>(m.start);
  length = static_cast<int32_t>(m.end - m.start);
  return 1;
}

// `before` limits where the match begins, not where it ends: abc in "xabc" with `before` 2 gives
// start 1, length 3.
int regex_match_line_backward(const Line* lp, int32_t before, std::string_view pattern, int32_t& start,
                              int32_t& length) {
  regex::Compiled* re = regex_for(pattern);
  if (!re) return -1;
  regex::Span m;
  if (!regex::search_backward(*re, lp->text(), lp->used, before, m)) return 0;
  start = static_cast<int32_t>(m.start);
  length = static_cast<int32_t>(m.end - m.start);
  return 1;
}

}  // namespace quern

namespace quern {

SearchState::SearchState() = default;
SearchState::~SearchState() = default;

}  // namespace quern
