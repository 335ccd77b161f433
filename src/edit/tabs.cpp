// Tabs and indentation: tab commands, the tab width and use-tabs settings,
// converting blanks to tabs and back, and the C indentation switch.
#include "edit/tabs.h"

#include <algorithm>
#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "display/display.h"
#include "edit/answer.h"
#include "edit/match.h"
#include "edit/region.h"
#include "edit/region_commands.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

EditorWindow* win() { return ed().text.curwp; }
int tab_width() { return ed().display.tabWidth > 1 ? ed().display.tabWidth : 1; }
bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

// Spaces, at least one, until the point's offset is a multiple of `width`.
int insert_to_stop(const char* message, int width) {
  if (!buffer_may_change(ed().text.curbp)) return FALSE;
  UndoGroup group;
  echo_message(message);
  undo_begin();
  int32_t off = win()->dotOffset;
  return line_insert_chars(width - off % width, ' ');
}

// The text that replaces offsets [from, to) of `lp` when its tabs become
// spaces (untabify) or its runs of blanks become tabs and spaces (tabify).
// Columns are display columns, so the text after the range stays where it was.
std::string converted(const Line* lp, int32_t from, int32_t to, bool toTabs) {
  int tab = tab_width();
  std::string out;
  int64_t col = display_column(lp, from);
  int32_t i = from;
  while (i < to) {
    uint8_t c = lp->get(i);
    if (!toTabs) {
      int w = char_width(lp, i, col);
      if (c == '\t') out.append(static_cast<size_t>(w), ' ');
      else out.append(reinterpret_cast<const char*>(lp->text()) + i, static_cast<size_t>(char_next(lp, i) - i));
      col += w;
      i = char_next(lp, i);
      continue;
    }
    if (!is_blank(c)) {
      int32_t next = char_next(lp, i);
      out.append(reinterpret_cast<const char*>(lp->text()) + i, static_cast<size_t>(next - i));
      col += char_width(lp, i, col);
      i = next;
      continue;
    }
    int32_t m = i;
    int64_t o = col;
    while (m < to && is_blank(lp->get(m))) {
      o += char_width(lp, m, o);
      ++m;
    }
    if (m >= lp->used) {  // trailing blanks stay as they are
      out.append(reinterpret_cast<const char*>(lp->text()) + i, static_cast<size_t>(m - i));
    } else {
      while (ed().edit.useTabs && col / tab != o / tab && o - col > 1) {
        out += '\t';
        col = (col / tab + 1) * tab;
      }
      out.append(static_cast<size_t>(o > col ? o - col : 0), ' ');
    }
    col = o;
    i = m;
  }
  return out;
}

int convert_region(bool toTabs) {
  Region r;
  if (get_region(r) != TRUE) return FALSE;
  EditorWindow* wp = win();
  bool dotStarts = wp->dotLine == r.first && wp->dotOffset == r.firstOffset;
  // The end of the region keeps its distance from the line's end; the start
  // keeps its offset, as nothing before it changes.
  int status = for_region_lines(false, true, [&](Line* lp) {
    int32_t from = lp == r.first ? r.firstOffset : 0;
    int32_t to = lp == r.last ? std::min(r.lastOffset, lp->used) : lp->used;
    if (from >= to) return TRUE;
    std::string text = converted(lp, from, to, toTabs);
    // A line that needs no change is left alone and not marked changed.
    if (text == std::string_view(reinterpret_cast<const char*>(lp->text()) + from, static_cast<size_t>(to - from)))
      return TRUE;
    undo_begin();
    win()->dotOffset = from;
    if (line_delete(to - from, KILL_NONE, false) != TRUE) return FALSE;
    return line_insert_text(text);
  });
  int32_t& start = dotStarts ? wp->dotOffset : wp->markOffset;
  Line* startLine = dotStarts ? wp->dotLine : wp->markLine;
  if (startLine) start = std::min(r.firstOffset, startLine->used);
  return status;
}

}  // namespace

int hard_tab(int flags, int n) {
  if (!buffer_may_change(ed().text.curbp)) return FALSE;
  UndoGroup group;
  echo_message("Hard Tab");
  undo_begin();
  return line_insert_chars(1, '\t');
}

int soft_tab(int flags, int n) { return insert_to_stop("SoftTab", tab_width()); }

int half_tab(int flags, int n) { return insert_to_stop("SoftTab", std::max(1, tab_width() / 2)); }

int set_tab_stop(int flags, int n) {
  int& width = ed().display.tabWidth;
  if (flags & FF_ARG) {
    if (n < 2 || n > 16) return FALSE;
    width = n;
  } else {
    for (;;) {
      std::string answer;
      int status = answer_read("Tab Stop = %d:", 8, answer, {static_cast<long long>(width)});
      if (status != TRUE) return status;
      int64_t value = 0;
      if (answer_number(answer, value) && value >= 2 && value <= 16) {
        width = static_cast<int>(value);
        break;
      }
      // The evaluator has no one to ask again.
      if (flags & FF_EVAL) return FALSE;
      beep();
    }
  }
  mark_windows(WF_HARD);
  echo_message("Tabstop %d", {static_cast<long long>(width)});
  return TRUE;
}

int set_use_tab(int flags, int n) {
  return answer_enable("Use tabs (vs space) in indent is %sabled.", ed().edit.useTabs);
}

int tabify(int flags, int n) { return convert_region(true); }

int untabify(int flags, int n) { return convert_region(false); }

int align_indented(int flags, int n) {
  if (!buffer_may_change(ed().text.curbp)) return FALSE;
  UndoGroup group;
  undo_begin();
  line_insert_chars(4, ' ');
  return TRUE;
}

int c_indent_closing_brace() {
  if (!ed().display.cIndent) return TRUE;
  EditorWindow* wp = win();
  Line* lp = wp->dotLine;
  int32_t brace = wp->dotOffset - 1;
  if (brace < 0 || lp->get(brace) != '}') return TRUE;
  int32_t first = 0;
  while (first < brace && is_blank(lp->get(first))) ++first;
  if (first != brace) return TRUE;
  // Back to the '{' this one closes (a long walk stops on C-g).
  TextSpot open;
  int found = find_match({lp, brace}, '}', false, open);
  if (found != TRUE) return found == ABORT ? ABORT : TRUE;
  Line* at = open.line;
  int32_t indentEnd = 0;
  while (indentEnd < at->used && is_blank(at->get(indentEnd))) ++indentEnd;
  std::string indent(reinterpret_cast<const char*>(at->text()), static_cast<size_t>(indentEnd));
  if (indent == std::string_view(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(first))) return TRUE;
  UndoGroup group;
  undo_begin();
  wp->dotOffset = 0;
  if (first > 0 && line_delete(first, KILL_NONE, false) != TRUE) return FALSE;
  if (line_insert_text(indent) != TRUE) return FALSE;
  wp->dotOffset = static_cast<int32_t>(indent.size()) + 1;
  return TRUE;
}

int c_indent_on(int flags, int n) {
  ed().display.cIndent = true;
  return TRUE;
}

int c_indent_off(int flags, int n) {
  ed().display.cIndent = false;
  return TRUE;
}

}  // namespace quern
