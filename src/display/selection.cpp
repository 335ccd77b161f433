// The selection as redisplay shows it: marking the lines it covers and
// removing the marks again, so that only lines whose look changed are redrawn.
#include <algorithm>

#include "core/buffer.h"
#include "core/line.h"
#include "display/display.h"
#include "edit/region.h"

namespace quern {
namespace {

struct Span {
  Line* first = nullptr;  // null: nothing
  int32_t firstOffset = 0;
  Line* last = nullptr;
  int32_t lastOffset = 0;
};

bool window_alive(const EditorWindow* wp) {
  for (EditorWindow* w = ed().text.wheadp; w; w = w->next)
    if (w == wp) return true;
  return false;
}

// The region between the current window's dot and mark, without messages.
Span current_region() {
  Region r;
  if (!ed().text.curwp || get_region(r, true) != TRUE) return {};
  return {r.first, r.firstOffset, r.last, r.lastOffset};
}

// Calls f on each line from the span's first through its last, never on the header.
template <typename F>
void for_span_lines(const Span& s, const Buffer* bp, F f) {
  if (!s.first) return;
  for (Line* lp = s.first; lp != bp->headerLine; lp = lp->next) {
    f(lp);
    if (lp == s.last) break;
  }
}

// Highlighted bytes of a line inside the span.
std::pair<int32_t, int32_t> bytes_of(const Span& s, const Line* lp) {
  int32_t from = lp == s.first ? std::min(s.firstOffset, lp->used) : 0;
  int32_t to = lp == s.last ? std::min(s.lastOffset, lp->used) : lp->used;
  return {from, to};
}

Span remembered() {
  TextState& t = ed().text;
  DisplayState& ds = ed().display;
  if (!t.regionFirst || !buffer_exists(ds.selBuffer)) return {};
  return {t.regionFirst, ds.selFirstOffset, t.regionLast ? t.regionLast : t.regionFirst, ds.selLastOffset};
}

void remember(const Span& s, EditorWindow* wp, Buffer* bp) {
  TextState& t = ed().text;
  DisplayState& ds = ed().display;
  t.regionFirst = s.first;
  t.regionLast = s.last;
  ds.selFirstOffset = s.firstOffset;
  ds.selLastOffset = s.lastOffset;
  ds.selWindow = wp;
  ds.selBuffer = bp;
}

}  // namespace

bool selection_active() { return ed().display.selectWord != 0; }

void selection_refresh(int kind) {
  TextState& t = ed().text;
  DisplayState& ds = ed().display;
  Span old = remembered();
  Buffer* oldBuffer = ds.selBuffer;
  Span now = current_region();
  if (window_alive(ds.selWindow)) ds.selWindow->flags |= WF_HARD;
  for_span_lines(old, oldBuffer, [](Line* lp) {
    lp->flags &= static_cast<uint8_t>(~LINE_SELECTED);
    lp->flags |= LINE_REPAINT;
  });
  remember(now, t.curwp, t.curbp);

  if (kind != SELECTION_REMOVE) {
    Line* dot = t.curwp->dotLine;
    bool sameBuffer = oldBuffer == t.curbp;
    for_span_lines(now, t.curbp, [&](Line* lp) {
      lp->flags |= LINE_SELECTED;
      bool end = lp == now.first || lp == now.last;
      bool oldEnd = sameBuffer && old.first && (lp == old.first || lp == old.last);
      bool repaint = false;
      if (end && lp == dot) {
        repaint = true;
      } else if (oldEnd) {
        // An old end line is redrawn when it neighbours the dot, and also
        // whenever its highlighted bytes moved (the dot jumped several lines).
        repaint = lp == dot->prev || lp == dot->next || ed().dispatch.isearchRunning ||
                  (ds.selectWord & SELECT_DRAG) || bytes_of(old, lp) != bytes_of(now, lp);
      }
      if (repaint)
        lp->flags |= LINE_REPAINT;
      else
        lp->flags &= static_cast<uint8_t>(~LINE_REPAINT);
    });
  }

  if (kind != SELECTION_MARK) {
    t.curwp->flags |= WF_HARD;
    update_windows(PASS_TEXT);
    mark_windows(0);
    update_windows(PASS_MODE);
    if (kind == SELECTION_REMOVE)
      for_span_lines(old, oldBuffer, [](Line* lp) { lp->flags &= static_cast<uint8_t>(~LINE_REPAINT); });
  }
  set_colour(COLOR_TEXT);
}

void selection_end() {
  DisplayState& ds = ed().display;
  bool was = ds.selectWord != 0;
  ds.selectWord = 0;
  if (was && ed().text.curwp) selection_refresh(SELECTION_REMOVE);
  remember({}, nullptr, nullptr);
}

void selection_start(int bit) {
  selection_end();
  TextState& t = ed().text;
  remember({}, t.curwp, t.curbp);
  ed().display.selectWord |= bit;
}

void selection_forget_buffer(Buffer* bp) {
  DisplayState& ds = ed().display;
  if (ds.selBuffer != bp) return;
  ds.selectWord = 0;
  remember({}, nullptr, nullptr);
}

}  // namespace quern
