// Searching the current buffer from the point: plain patterns (which may hold
// line ends) and regular expressions, forward and backward, with the yield
// rule and the match highlight.
#include "search/search.h"

#include <string>
#include <vector>

#include "core/charclass.h"
#include "core/editor.h"
#include "display/display.h"
#include "files/busy.h"
#include "minibuffer/echo.h"
#include "search/plain_find.h"
#include "search/regex.h"

namespace quern {
namespace {

// A null line means no match, which is how match_following reports failure and what plain_in_line
// tests for.
struct Pos {
  Line* line = nullptr;
  int32_t offset = 0;
};

SearchState& st() { return ed().search; }

// The pattern cut at its line ends.
std::vector<std::string_view> segments(std::string_view p) {
  // The pieces are views into p, so they last only as long as the pattern's own bytes. There is
  // always one piece more than there are line ends: "a\n" gives "a" and an empty piece, and an
  // empty pattern gives one empty piece, so front and back exist.
  std::vector<std::string_view> out;
  size_t at = 0;
  for (;;) {
    size_t nl = p.find('\n', at);
    if (nl == std::string_view::npos) {
      out.push_back(p.substr(at));
      return out;
    }
    out.push_back(p.substr(at, nl - at));
    at = nl + 1;
  }
}

bool exact_case() { return (st().caseCode & CASE_EXACT_SEARCH) != 0; }

// A pattern with k line ends matched so that its first piece ends line `lp`:
// checks the k lines after it; the match end, or no line when they differ or
// the buffer ends first.
Pos match_following(const std::vector<std::string_view>& seg, Line* lp, Line* header) {
  bool exact = exact_case();
  for (size_t i = 1; i < seg.size(); ++i) {
    lp = lp->next;
    if (lp == header) return {};
    bool last = i + 1 == seg.size();
    int64_t n = static_cast<int64_t>(seg[i].size());
    // A middle piece must fill its whole line, while the last need only begin its line: for
    // "a\nb\nc" the second line must be exactly "b", but the third may be "cd". The test comes
    // before plain_equal because that call gets no line length.
    if (last ? lp->used < n : lp->used != n) return {};
    if (!plain_equal(lp->text(), seg[i], exact)) return {};
  }
  return {lp, static_cast<int32_t>(seg.back().size())};
}

// The first match in line lp starting at or after `from`; its start and end.
bool plain_in_line(const std::vector<std::string_view>& seg, Line* lp, int32_t from, Line* header, Pos& start,
                   Pos& end) {
  bool exact = exact_case();
  if (seg.size() == 1) {
    int64_t q = plain_find(lp->text(), lp->used, from, seg[0], exact);
    if (q < 0) return false;
    start = {lp, static_cast<int32_t>(q)};
    end = {lp, static_cast<int32_t>(q + static_cast<int64_t>(seg[0].size()))};
    return true;
  }
  // The first piece must end the line, so a line has a single candidate start: 10 bytes used and a
  // 3-byte piece give 7. A line shorter than the piece gives a negative q, rejected as below
  // `from` before any text is read.
  int64_t q = lp->used - static_cast<int64_t>(seg[0].size());
  if (q < from || !plain_equal(lp->text() + q, seg[0], exact)) return false;
  Pos e = match_following(seg, lp, header);
  if (!e.line) return false;
  start = {lp, static_cast<int32_t>(q)};
  end = e;
  return true;
}

// The match whose end lies in line lp at or before `limit`, the last such.
bool plain_ending_in_line(const std::vector<std::string_view>& seg, Line* lp, int32_t limit, Line* header,
                          Pos& start, Pos& end) {
  bool exact = exact_case();
  if (seg.size() == 1) {
    int64_t q = plain_find_last(lp->text(), limit, seg[0], exact);
    if (q < 0) return false;
    start = {lp, static_cast<int32_t>(q)};
    end = {lp, static_cast<int32_t>(q + static_cast<int64_t>(seg[0].size()))};
    return true;
  }
  // The last piece starts its line, so the match can end only at offset n, whatever the limit
  // beyond that.
  int32_t n = static_cast<int32_t>(seg.back().size());
  if (n > limit || n > lp->used || !plain_equal(lp->text(), seg.back(), exact)) return false;
  Line* first = lp;
  for (size_t i = 1; i < seg.size(); ++i) {
    first = first->prev;
    if (first == header) return false;
  }
  int64_t q = first->used - static_cast<int64_t>(seg[0].size());
  if (q < 0 || !plain_equal(first->text() + q, seg[0], exact)) return false;
  // Walking forward again checks the middle pieces; a mismatch yields a null line, which differs
  // from lp.
  if (match_following(seg, first, header).line != lp) return false;
  start = {first, static_cast<int32_t>(q)};
  end = {lp, n};
  return true;
}

void move_dot(Pos p) {
  EditorWindow* wp = ed().text.curwp;
  wp->dotLine = p.line;
  wp->dotOffset = p.offset;
  wp->flags |= WF_MOVE;
}

// Counts a line left behind; true when the user stopped the search with C-g.
bool interrupted(BusyYield& yield) {
  // The flag stays set once raised, until a search clears it at its start.
  if (yield.step()) st().interrupt = true;
  return st().interrupt;
}

}  // namespace

// Without exact case, two codes 32 apart match when the lower one is upper-case: 'A' (65) equals
// 'a' (97), but '1' (49) does not equal 'Q' (81).
bool search_chars_equal(int a, int b, int caseCode) {
  if (a == b) return true;
  if (caseCode & CASE_EXACT_SEARCH) return false;
  return (is_upper(a) && b == a + 32) || (is_upper(b) && a == b + 32);
}

// Callers move the point to one end of the match first; the window's mark is then overwritten with
// the other end.
void search_highlight(Line* otherLine, int32_t otherOffset) {
  if (!st().visualMatch) return;
  EditorWindow* wp = ed().text.curwp;
  wp->markLine = otherLine;
  wp->markOffset = otherOffset;
  selection_start(SELECT_MATCH);
}

// segments_ holds views into pattern_, so pattern_ must stay unchanged afterwards. A regex that
// does not compile leaves ready_ false, and in_line dereferences compiled_ untested, so check
// readiness before asking for matches.
MatchFinder::MatchFinder(bool regex) : regex_(regex), exact_(exact_case()), pattern_(st().pattern) {
  if (regex_) {
    compiled_ = regex_for(pattern_);
    ready_ = compiled_ != nullptr;
  } else {
    segments_ = segments(pattern_);
  }
}

// Keeps no memory of earlier matches, so a caller that loops must step past empty ones itself, as
// line_matches does. On false, start and end are untouched.
bool MatchFinder::in_line(const Line* lp, int64_t from, int64_t& start, int64_t& end) {
  if (regex_) {
    regex::Span m;
    if (!regex::search(*compiled_, lp->text(), lp->used, from, m)) return false;
    start = m.start;
    end = m.end;
    return true;
  }
  int64_t q = plain_find(lp->text(), lp->used, from, pattern_, exact_);
  if (q < 0) return false;
  start = q;
  end = q + static_cast<int64_t>(pattern_.size());
  return true;
}

// With a multi-line pattern the end lies in a later line, so a caller resuming from it always
// advances.
bool MatchFinder::across(Line* lp, int64_t from, TextPos& start, TextPos& end) {
  Pos s, e;
  if (!plain_in_line(segments_, lp, static_cast<int32_t>(from), ed().text.curbp->headerLine, s, e)) return false;
  start = {s.line, s.offset};
  end = {e.line, e.offset};
  return true;
}

// Successive calls share previousEnd_, so a caller can pass the last end back as `from`. On false,
// interrupted_ separates a stop by the user from the end of the buffer.
bool MatchFinder::next(TextPos from, TextPos& start, TextPos& end) {
  Line* header = ed().text.curbp->headerLine;
  Line* lp = from.line;
  int64_t o = from.offset;
  while (lp != header) {
    bool found;
    if (multiline()) {
      found = o <= lp->used && across(lp, o, start, end);
    } else {
      int64_t s = 0, e = 0;
      found = o <= lp->used && in_line(lp, o, s, e);
      // These are set even when nothing was found, so start and end mean something only when the
      // call returns true.
      start = {lp, static_cast<int32_t>(s)};
      end = {lp, static_cast<int32_t>(e)};
    }
    // For example, x* on "xab" first matches 0 to 1; the empty match at 1 is then skipped and the
    // one at 2 is taken.
    if (found && start == end && start == previousEnd_) {
      // Not a second time where the previous match ended: one character on.
      o = start.offset < lp->used ? char_next(lp, start.offset) : lp->used + 1;
      // At the line's end o has become used + 1, so the search falls through to the next line.
      if (o <= lp->used) continue;
      found = false;
    }
    if (found) {
      previousEnd_ = end;
      return true;
    }
    lp = lp->next;
    o = 0;
    if (yield_.step()) {
      interrupted_ = true;
      return false;
    }
  }
  return false;
}

int forward_search() {
  SearchState& s = st();
  EditorWindow* wp = ed().text.curwp;
  Line* header = ed().text.curbp->headerLine;
  // A replace runs many searches, and a stop requested during one must survive into the next.
  if (!s.insideReplace) s.interrupt = false;
  BusyYield yield;
  echo_message("Searching...");
  Line* lp = wp->dotLine;
  int32_t from = wp->dotOffset;
  if (s.regexOverride) {
    // Compiling before the loop rejects a bad pattern even when the point is on the header and no
    // line gets searched.
    if (!regex_for(s.pattern)) return FALSE;
    for (; lp != header; lp = lp->next, from = 0) {
      int32_t start = 0, length = 0;
      int r = regex_match_line(lp, from, s.pattern, start, length);
      if (r < 0) return FALSE;
      if (r > 0) {
        // The point lands after the match, so a repeated search goes on from there: start 4 and
        // length 3 put it at 7.
        move_dot({lp, start + length});
        s.lastMatchLength = length;
        if (!s.insideReplace) search_highlight(lp, start);
        echo_clear();
        return TRUE;
      }
      if (!s.insideReplace && interrupted(yield)) break;
    }
    echo_clear();
    return FALSE;
  }
  std::vector<std::string_view> seg = segments(s.pattern);
  for (; lp != header; lp = lp->next, from = 0) {
    Pos start, end;
    if (plain_in_line(seg, lp, from, header, start, end)) {
      move_dot(end);
      if (!s.insideReplace) {
        search_highlight(start.line, start.offset);
        echo_message("Done.");
      }
      return TRUE;
    }
    // A stop and a failed search both return FALSE; only s.interrupt tells them apart.
    if (!s.insideReplace && interrupted(yield)) break;
  }
  echo_clear();
  return FALSE;
}

int backward_search() {
  SearchState& s = st();
  EditorWindow* wp = ed().text.curwp;
  Line* header = ed().text.curbp->headerLine;
  s.interrupt = false;
  BusyYield yield;
  echo_message("Searching...");
  Line* lp = wp->dotLine;
  int32_t limit = wp->dotOffset;
  // The header marks the buffer's end and is never searched, so start from the end of the last
  // line.
  if (lp == header) {
    lp = header->prev;
    limit = lp->used;
  }
  if (s.regexOverride && !regex_for(s.pattern)) return FALSE;
  std::vector<std::string_view> seg = segments(s.pattern);
  // The limit is read after lp has stepped back, so it is the length of the line about to be
  // searched.
  for (; lp != header; lp = lp->prev, limit = lp->used) {
    Pos start, end;
    bool found = false;
    if (s.regexOverride) {
      int32_t at = 0, length = 0;
      int r = regex_match_line_backward(lp, limit, s.pattern, at, length);
      if (r < 0) return FALSE;
      if (r > 0) {
        start = {lp, at};
        end = {lp, at + length};
        s.lastMatchLength = length;
        found = true;
      }
    } else {
      found = plain_ending_in_line(seg, lp, limit, header, start, end);
    }
    if (found) {
      // The mirror of forward_search: the point goes to the match's start and the mark to its end.
      move_dot(start);
      if (!s.insideReplace) search_highlight(end.line, end.offset);
      echo_message("Done.");
      return TRUE;
    }
    if (interrupted(yield)) break;
  }
  echo_clear();
  return FALSE;
}

}  // namespace quern
