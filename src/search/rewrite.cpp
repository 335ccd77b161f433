// Rewriting a stretch of lines in one pass, keeping every holder of a
// position on those lines pointing at the same text.
#include "search/rewrite.h"

#include <algorithm>
#include <cstring>

#include "core/alloc.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/line_holders.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

// Puts `nl` into the list where `old` is (same line number).
void splice_in(Buffer* bp, Line* old, Line* nl) {
  nl->prev = old->prev;
  nl->next = old->next;
  old->prev->next = nl;
  old->next->prev = nl;
  lineindex_replaced(bp, old, nl);
}

void fill_line(Line* lp, const char* text, int64_t n) {
  if (n > 0) std::memcpy(lp->text(), text, static_cast<size_t>(n));
  lp->used = static_cast<int32_t>(n);
  lp->flags = static_cast<uint8_t>((lp->flags & ~LINE_SELECTED) | LINE_TOUCHED);
}

// A holder that moves: where to, as an index into the new lines and an offset.
struct Move {
  Line** line;
  int32_t* offset;
  size_t index;
  int32_t to;
};

// One old line becomes one new line: the common case of a replace.
int rewrite_one(Line* old, const std::string& text, const std::vector<TextEdit>& edits, NewLines& out) {
  Buffer* bp = ed().text.curbp;
  auto n = static_cast<int64_t>(text.size());
  Line* target = old;
  if (n > old->size) {
    target = line_alloc_spare(n);
    if (!target) return FALSE;
    target->flags = old->flags;
    splice_in(bp, old, target);
  }
  fill_line(target, text.data(), n);
  for_each_position([&](Line*& line, int32_t* offset) {
    if (line != old) return;
    line = target;
    if (offset) *offset = static_cast<int32_t>(std::clamp<int64_t>(map_offset(edits, *offset), 0, n));
  });
  if (target != old) line_dispose(old);
  out = {target, target};
  return TRUE;
}

}  // namespace

int64_t map_offset(const std::vector<TextEdit>& edits, int64_t offset) {
  // The last edit that starts at or before the offset decides.
  auto it = std::upper_bound(edits.begin(), edits.end(), offset,
                             [](int64_t o, const TextEdit& e) { return o < e.start; });
  int64_t shift = 0;
  if (it == edits.begin()) return offset;
  const TextEdit& e = *(it - 1);
  // The shift of every edit before e: kept as a running sum would need a
  // second array; edits are few per stretch except on long lines, where the
  // holders are few, so it is summed here.
  for (auto p = edits.begin(); p != it - 1; ++p) shift += p->newLength - p->oldLength;
  if (offset == e.start) return offset + shift;
  if (offset < e.start + e.oldLength) return e.start + shift;
  return offset + shift + e.newLength - e.oldLength;
}

int rewrite_lines(Line* first, int64_t oldLines, const std::string& text, const std::vector<TextEdit>& edits,
                  NewLines& out) {
  // The new lines: pieces of the text between its line ends.
  std::vector<std::pair<int64_t, int64_t>> pieces;
  const char* base = text.data();
  auto total = static_cast<int64_t>(text.size());
  for (int64_t at = 0;;) {
    const void* nl = total > at ? std::memchr(base + at, '\n', static_cast<size_t>(total - at)) : nullptr;
    int64_t end = nl ? static_cast<const char*>(nl) - base : total;
    if (end - at > LINE_MAX_BYTES) {
      echo_message("Line is too large for this CPU architecture!");
      return FALSE;
    }
    pieces.emplace_back(at, end - at);
    if (!nl) break;
    at = end + 1;
  }
  if (oldLines == 1 && pieces.size() == 1) return rewrite_one(first, text, edits, out);

  Buffer* bp = ed().text.curbp;
  // The holders of positions, sorted by line, so that one walk over the old
  // lines finds those on them however long the stretch.
  struct Holder {
    Line** line;
    int32_t* offset;
  };
  std::vector<Holder> holders;
  for_each_position([&](Line*& line, int32_t* offset) {
    if (line) holders.push_back({&line, offset});
  });
  std::sort(holders.begin(), holders.end(), [](const Holder& a, const Holder& b) { return *a.line < *b.line; });
  std::vector<Line*> old;
  std::vector<Move> moves;  // where each holder on the old lines goes
  int64_t start = 0;        // of the old line in the stretch
  for (Line* lp = first; static_cast<int64_t>(old.size()) < oldLines; lp = lp->next) {
    old.push_back(lp);
    auto on = std::lower_bound(holders.begin(), holders.end(), lp,
                               [](const Holder& h, const Line* l) { return *h.line < l; });
    for (; on != holders.end() && *on->line == lp; ++on) {
      int64_t to = map_offset(edits, start + (on->offset ? *on->offset : 0));
      auto p = std::upper_bound(pieces.begin(), pieces.end(), to,
                                [](int64_t o, const std::pair<int64_t, int64_t>& piece) { return o < piece.first; });
      size_t k = static_cast<size_t>(p - pieces.begin()) - 1;
      int64_t within = std::clamp<int64_t>(to - pieces[k].first, 0, pieces[k].second);
      moves.push_back({on->line, on->offset, k, static_cast<int32_t>(within)});
    }
    start += lp->used + 1;
  }

  // Every new line object is made before anything changes, so that running
  // out of memory leaves the text as it was.
  std::vector<Line*> made(pieces.size(), nullptr);
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (k < old.size() && pieces[k].second <= old[k]->size) continue;
    made[k] = line_alloc_spare(pieces[k].second);
    if (!made[k]) {
      for (Line* lp : made)
        if (lp) line_dispose(lp);
      return FALSE;
    }
  }

  std::vector<Line*> lines(pieces.size());
  for (size_t k = 0; k < pieces.size(); ++k) {
    Line* lp = made[k] ? made[k] : old[k];
    if (made[k] && k < old.size()) {
      lp->flags = old[k]->flags;
      splice_in(bp, old[k], lp);
    } else if (made[k]) {
      line_link_after(bp, lines[k - 1], lp);
    }
    fill_line(lp, base + pieces[k].first, pieces[k].second);
    lines[k] = lp;
  }
  for (const Move& m : moves) {
    *m.line = lines[m.index];
    if (m.offset) *m.offset = m.to;
  }
  for (size_t i = 0; i < old.size(); ++i) {
    if (i < pieces.size()) {
      if (made[i]) line_dispose(old[i]);
      continue;
    }
    line_unlink(bp, old[i]);
    line_dispose(old[i]);
  }
  out = {lines.front(), lines.back()};
  return TRUE;
}

void remove_line_run(const LineRun& run) {
  Buffer* bp = ed().text.curbp;
  Line* after = run.last->next;
  Line* before = run.first->prev;
  before->next = after;
  after->prev = before;
  for (Line* lp = run.first;;) {
    Line* next = lp->next;
    bool end = lp == run.last;
    line_retarget(lp, after);
    line_dispose(lp);
    if (end) break;
    lp = next;
  }
  // The remembered line numbers: those below the run move up; one on the run
  // goes to the line after it (where the filter goes on), the others are
  // forgotten.
  bool known = false;
  for (const auto& a : bp->lines.anchors) known = known || a.line == after;
  for (auto& a : bp->lines.anchors) {
    if (!a.line || a.number < run.number) continue;
    if (a.number >= run.number + run.count) {
      a.number -= run.count;
    } else if (!known) {
      a = {after, run.number};
      known = true;
    } else {
      a = {};
    }
  }
  bp->lines.count -= run.count;
}

void StretchReader::copy(int64_t from, int64_t to, std::string& out) {
  while (from < to) {
    int64_t end = lineStart + line->used;
    if (from > end) {
      lineStart = end + 1;
      line = line->next;
      continue;
    }
    if (from == end) {
      out += '\n';
      ++from;
      continue;
    }
    int64_t stop = std::min(to, end);
    out.append(reinterpret_cast<const char*>(line->text()) + (from - lineStart), static_cast<size_t>(stop - from));
    from = stop;
  }
}

}  // namespace quern
