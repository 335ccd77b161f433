// Replacing every match from a position to the end of the buffer: each line
// (or each run of lines a multi-line pattern joins) is rebuilt once with all
// its matches replaced, so the work is linear in the text however long the
// line and however many matches it holds; the undo record keeps only the
// replaced bytes.
#include <algorithm>
#include <chrono>

#include "core/buffer.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "display/display.h"
#include "search/replace.h"
#include "search/rewrite.h"
#include "search/stretch_undo.h"

namespace quern {
namespace {

// A stretch about to be rewritten: its matches as edits, and the spelling of
// the replacement each one gets.
struct Stretch {
  Line* first = nullptr;
  int64_t lines = 1;
  std::vector<TextEdit> edits;
  std::vector<const std::string*> texts;
};

void add_match(Stretch& st, const ReplaceText& text, const Line* lp, int64_t lineStart, int64_t s, int64_t e) {
  const std::string& r = text.for_match(lp, s);
  st.edits.push_back({lineStart + s, e - s, static_cast<int64_t>(r.size())});
  st.texts.push_back(&r);
}

// The matches of a single-line pattern in lp from `from`; `previousEnd` is
// where an empty match is not taken (-1: anywhere).
void line_matches(MatchFinder& f, const ReplaceText& text, Line* lp, int64_t from, int64_t previousEnd, Stretch& st) {
  int64_t s = 0, e = 0;
  while (from <= lp->used && f.in_line(lp, from, s, e)) {
    if (e == s && s == previousEnd) {
      from = s < lp->used ? char_next(lp, static_cast<int32_t>(s)) : lp->used + 1;
      continue;
    }
    add_match(st, text, lp, 0, s, e);
    previousEnd = e;
    from = e > s ? e : (s < lp->used ? char_next(lp, static_cast<int32_t>(s)) : lp->used + 1);
  }
}

// The matches of a multi-line pattern from lp: each ends in a later line,
// where the next may start; the stretch runs to the line of the last end.
void joined_matches(MatchFinder& f, const ReplaceText& text, Line* lp, int64_t from, Stretch& st) {
  Line* cur = lp;
  int64_t base = 0;  // stretch offset of cur's start
  TextPos ms, me;
  while (f.across(cur, from, ms, me)) {
    int64_t s = ms.offset;
    const std::string& r = text.for_match(cur, s);
    int64_t start = base + s;
    while (cur != me.line) {
      base += cur->used + 1;
      cur = cur->next;
      ++st.lines;
    }
    int64_t end = base + me.offset;
    st.edits.push_back({start, end - start, static_cast<int64_t>(r.size())});
    st.texts.push_back(&r);
    from = me.offset;
  }
}

// The new text of a stretch: the old text with each match replaced.
void build_text(const Stretch& st, std::string& out) {
  out.clear();
  StretchReader reader{st.first, 0};
  int64_t length = -1;
  Line* lp = st.first;
  for (int64_t i = 0; i < st.lines; ++i, lp = lp->next) length += lp->used + 1;
  int64_t pos = 0;
  for (size_t k = 0; k < st.edits.size(); ++k) {
    reader.copy(pos, st.edits[k].start, out);
    out += *st.texts[k];
    pos = st.edits[k].start + st.edits[k].oldLength;
  }
  reader.copy(pos, length, out);
}

// The position of stretch offset `offset` in the lines from `first`.
TextPos stretch_position(Line* first, const std::string& text, int64_t offset) {
  Line* lp = first;
  int64_t lineStart = 0;
  for (;;) {
    size_t nl = text.find('\n', static_cast<size_t>(lineStart));
    if (nl == std::string::npos || static_cast<int64_t>(nl) >= offset) break;
    lineStart = static_cast<int64_t>(nl) + 1;
    lp = lp->next;
  }
  return {lp, static_cast<int32_t>(offset - lineStart)};
}

// Shows the text now and then while a long pass runs: after every 2000
// replacements, but not more than once per yield interval.
class Progress {
 public:
  void replaced(int64_t total) {
    if (total < next_) return;
    next_ = total + 2000;
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(ed().text.yieldRate)) return;
    last_ = now;
    ed().text.curwp->flags |= WF_HARD;
    update();
  }

 private:
  int64_t next_ = 2000;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

ReplaceText::ReplaceText(const std::string& text, bool exactCase)
    : plain(text), capital(text), upper(text), exact(exactCase), hasNewline(text.find('\n') != std::string::npos) {
  if (!upper.empty()) capital[0] = static_cast<char>(to_upper(static_cast<unsigned char>(capital[0])));
  for (char& c : upper) c = static_cast<char>(to_upper(static_cast<unsigned char>(c)));
}

const std::string& ReplaceText::for_match(const Line* lp, int64_t o) const {
  if (exact) return plain;
  bool first = o < lp->used && is_upper(lp->get(static_cast<int32_t>(o)));
  if (!first) return plain;
  bool second = o + 1 < lp->used && is_upper(lp->get(static_cast<int32_t>(o + 1)));
  return second ? upper : capital;
}

int replace_rest(MatchFinder& finder, const ReplaceText& text, TextPos from, bool afterMatch, int64_t& count,
                 TextPos& end) {
  TextState& t = ed().text;
  Buffer* bp = t.curbp;
  Line* header = bp->headerLine;
  count = 0;
  end = from;
  if (from.line == header) return TRUE;
  if (!buffer_may_change(bp)) return FALSE;
  auto* undo = new StretchUndo;
  if (!undo_begin_change(undo)) undo = nullptr;  // deleted by the call
  int64_t serial = undo ? undo_top(bp)->serial : 0;

  int64_t number = line_number(bp, from.line);
  Line* lp = from.line;
  int64_t offset = from.offset;
  int64_t previousEnd = afterMatch ? from.offset : -1;
  Stretch st;
  std::string built;
  BusyYield yield;
  Progress progress;
  int status = TRUE;
  bool changed = false;
  while (lp != header) {
    st.first = lp;
    st.lines = 1;
    st.edits.clear();
    st.texts.clear();
    if (finder.multiline())
      joined_matches(finder, text, lp, offset, st);
    else
      line_matches(finder, text, lp, offset, previousEnd, st);
    if (!st.edits.empty()) {
      build_text(st, built);
      int64_t newLines = 1;
      if (text.hasNewline || st.lines > 1) newLines += std::count(built.begin(), built.end(), '\n');
      if (undo && !undo_change_update(undo)) undo = nullptr;
      if (undo && !undo->add(number, lp, st.lines, newLines, st.edits)) {
        undo_discard(bp, true);
        undo = nullptr;
      }
      // Where the last replacement ends, in the new text.
      int64_t endOffset = 0;
      for (const TextEdit& e : st.edits) endOffset += e.newLength - e.oldLength;
      endOffset += st.edits.back().start + st.edits.back().oldLength;
      NewLines made;
      if (rewrite_lines(lp, st.lines, built, st.edits, made) != TRUE) {
        if (undo) undo->drop_last();
        status = FALSE;
        break;
      }
      changed = true;
      count += static_cast<int64_t>(st.edits.size());
      end = stretch_position(made.first, built, endOffset);
      number += newLines;
      lp = made.last->next;
      progress.replaced(count);
    } else {
      number += 1;
      lp = lp->next;
    }
    offset = 0;
    previousEnd = -1;
    if (yield.step()) {
      status = ABORT;
      break;
    }
  }
  if (changed) line_changed(WF_HARD);
  if (undo && undo_change_update(undo) && !changed) undo_drop_if_top(serial);
  return status;
}

}  // namespace quern
