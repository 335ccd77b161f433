// Replacing: the query-replace and replace-string commands, the run over one
// buffer and the others, and the replace-everything pass that rewrites each
// line once however many matches it holds.
#pragma once
#include <cstdint>
#include <string>

#include "search/search.h"

namespace quern {

// The replacement in the three spellings the case rule can ask for.
struct ReplaceText {
  explicit ReplaceText(const std::string& text, bool exact);
  // What replaces a match that starts at `offset` of `lp`: unless the case
  // code asks for exact replacement, a match beginning with a capital gets a
  // capitalised replacement and one beginning with two capitals an
  // all-capital one (the second may lie past the match, as for line_replace).
  const std::string& for_match(const Line* lp, int64_t offset) const;

  std::string plain, capital, upper;
  bool exact;
  bool hasNewline;
};

// Replaces every match from `from` to the end of the current buffer, each
// line rewritten once, the whole pass one undo record. With `afterMatch`, an
// empty match right at `from` is passed over (a match just ended there).
// `count` gets the replacements made and `end` the end of the last one.
// TRUE; FALSE when the buffer may not change or memory ran out; ABORT when
// C-g stopped it (what was replaced stays replaced, and undoable).
int replace_rest(MatchFinder& finder, const ReplaceText& text, TextPos from, bool afterMatch, int64_t& count,
                 TextPos& end);

int query_replace(int flags, int n);
int regex_query_replace(int flags, int n);
int replace_string(int flags, int n);
int string_search_replace(int flags, int n);

int flush_lines(int flags, int n);
int keep_lines(int flags, int n);
int count_matches(int flags, int n);
int zap_to_char(int flags, int n);

}  // namespace quern
