// Writing buffers and regions.
#include "files/filewrite.h"

#include <algorithm>

#include "core/editor.h"
#include "core/line.h"
#include "edit/region.h"
#include "files/busy.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

std::string_view line_view(const Line* lp, int32_t from, int32_t to) {
  return {reinterpret_cast<const char*>(lp->text()) + from, static_cast<size_t>(to - from)};
}

}  // namespace

bool current_region(TextRange& range) {
  Region r;
  if (get_region(r) != TRUE) return false;
  range = {r.first, r.firstOffset, r.last, r.lastOffset};
  return true;
}

bool write_file_line(SafeWriter& out, std::string_view text, bool crlf) {
  return out.write(text) && out.write(crlf ? "\r\n" : "\n");
}

bool write_buffer_lines(SafeWriter& out, Buffer* bp, const TextRange* range, bool crlf, std::vector<Line*>* touched) {
  Line* header = bp->headerLine;
  Line* lp = range ? range->first : header->next;
  Line* end = range ? range->last : header->prev;
  if (lp == header) return true;  // an empty buffer, or a region that starts at its end
  std::string_view eol = crlf ? "\r\n" : "\n";
  BusyYield busy;
  if (!range) {
    // The whole buffer: every line but the last with its end.
    for (; lp != end; lp = lp->next) {
      // Packed lines follow each other in memory: ask for what comes next
      // before it is needed.
      __builtin_prefetch(reinterpret_cast<const char*>(lp) + 4096);
      if (!out.write_line(lp->text(), static_cast<size_t>(lp->used), eol)) return false;
      if (touched && (lp->flags & LINE_TOUCHED)) touched->push_back(lp);
      busy.step(false);
    }
    if (touched && (lp->flags & LINE_TOUCHED)) touched->push_back(lp);
    return out.write(line_view(lp, 0, lp->used));
  }
  for (;;) {
    int32_t from = range && lp == range->first ? std::min(range->firstOffset, lp->used) : 0;
    int32_t to = range && lp == range->last ? std::min(range->lastOffset, lp->used) : lp->used;
    if (!out.write(line_view(lp, from, std::max(from, to)))) return false;
    if (touched && (lp->flags & LINE_TOUCHED)) touched->push_back(lp);
    if (lp == end || lp->next == header) break;
    if (!out.write(eol)) return false;
    lp = lp->next;
    busy.step(false);
  }
  return true;
}

int write_buffer_to_file(std::string_view path, Buffer* bp, const TextRange* range, bool clearTouched) {
  SafeWriter out;
  if (!out.open(path)) return FALSE;
  bool crlf = bp->stateFlags & BF_CRLF;
  // The touched lines are noted while writing, so that clearing their marks
  // after the write does not walk the buffer a second time.
  std::vector<Line*> touched;
  bool noting = clearTouched && !range;
  if (!write_buffer_lines(out, bp, range, crlf, noting ? &touched : nullptr) || !out.commit()) return FALSE;
  if (noting) {
    for (Line* lp : touched) lp->flags &= static_cast<uint8_t>(~LINE_TOUCHED);
  } else if (clearTouched) {
    for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next)
      lp->flags &= static_cast<uint8_t>(~LINE_TOUCHED);
  }
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next)
    if (wp->buffer == bp) wp->flags |= WF_MODE;
  echo_message("Wrote %s", {path});
  return TRUE;
}

}  // namespace quern
