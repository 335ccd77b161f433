/*
 * Fills and empties generated buffers directly through their line ring, without asking or checking
 * flags, so callers set the read-only state themselves or start from list_buffer.
 */
#include "core/buffer_text.h"

#include <cstring>

#include "core/buffer.h"
#include "core/line.h"

namespace quern {

bool buffer_append_line(Buffer* bp, std::string_view text) {
  Line* lp = line_alloc(static_cast<int64_t>(text.size()));
  if (!lp) return false;
  std::memcpy(lp->text(), text.data(), text.size());
  line_link_before(bp, bp->headerLine, lp);
  return true;
}

void buffer_empty_lines(Buffer* bp) {
  while (bp->headerLine->next != bp->headerLine) line_free_in(bp, bp->headerLine->next);
  bp->dotLine = bp->headerLine;
  bp->dotOffset = 0;
  bp->markLine = nullptr;
}

std::string line_string(const Line* lp) {
  return std::string(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used));
}

Buffer* list_buffer(std::string_view name) {
  Buffer* bp = buffer_find(name, true);
  if (!bp) return nullptr;
  buffer_empty_lines(bp);
  // Assigned, not or-ed: an old changed mark goes too, while the other stateFlags survive the next
  // line.
  bp->flags = BF_READONLY;
  bp->stateFlags |= BF_INTERNAL;
  return bp;
}

}  // namespace quern
