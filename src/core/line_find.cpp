// Finding a line by its number from the nearest known line.
#include "core/line_find.h"

#include "core/line.h"

namespace quern {

Line* line_at(Buffer* bp, int64_t number) {
  const LineIndex& ix = bp->lines;
  Line* header = bp->headerLine;
  if (number < 1 || number > ix.count + 1) return nullptr;
  if (number == ix.count + 1) return header;

  // Start from whichever known line is closest: the two ends or a remembered line.
  Line* from = header->next;
  int64_t at = 1;
  auto consider = [&](Line* lp, int64_t n) {
    if (!lp || lp == header) return;
    int64_t d = n > number ? n - number : number - n;
    int64_t best = at > number ? at - number : number - at;
    if (d < best) {
      from = lp;
      at = n;
    }
  };
  consider(header->prev, ix.count);
  for (const auto& a : ix.anchors) consider(a.line, a.number);
  int64_t distance = at > number ? at - number : number - at;
  while (at < number) {
    from = from->next;
    ++at;
  }
  while (at > number) {
    from = from->prev;
    --at;
  }
  // Remember a line reached by a long walk, so that edits near it stay cheap.
  if (distance > 1) line_remember(bp, from, number);
  return from;
}

}  // namespace quern
