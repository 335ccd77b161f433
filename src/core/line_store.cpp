// The line store: packed blocks found by address, lines of their own in a list.
//
// A packed block: [LineBlock] then lines, each [header][text][guard?], one
// right after the other. A line of its own: [SingleLink][header][text], one guarded
// allocation, so the allocator's guards watch it directly.
#include "core/line_store.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "core/alloc.h"
#include "core/editor.h"
#include "core/line.h"

namespace quern {

struct SingleLink {
  SingleLink* prev;
  SingleLink* next;
};

namespace {

constexpr size_t ALIGN = 8;
constexpr size_t BLOCK_HEAD = LineStore::BLOCK_HEAD;
// Blocks fill whole huge pages (see mem_alloc_pages).
constexpr size_t BLOCK_MAPPING = size_t{2} << 20;
constexpr size_t LINE_GUARD = sizeof(unsigned short);
constexpr size_t BIG_LINE = size_t{1} << 20;
static_assert(sizeof(SingleLink) % ALIGN == 0);

size_t round_up(size_t n) { return (n + ALIGN - 1) / ALIGN * ALIGN; }

uint8_t* lines_of(LineBlock* b) { return reinterpret_cast<uint8_t*>(b) + BLOCK_HEAD; }

unsigned short guard_at(const Line* lp) {
  unsigned short g;
  std::memcpy(&g, lp->text() + lp->size, sizeof g);
  return g;
}
void set_guard(Line* lp, unsigned short g) { std::memcpy(lp->text() + lp->size, &g, sizeof g); }

#ifdef NDEBUG
constexpr bool GUARD_LINES_DEFAULT = false;
#else
constexpr bool GUARD_LINES_DEFAULT = true;
#endif

}  // namespace

LineStore::LineStore() : guardLines(GUARD_LINES_DEFAULT) {}

LineStore::~LineStore() { release_all(); }

LineBlock* LineStore::new_block() {
  size_t bytes = mem_pages_fit(BLOCK_MAPPING - 64);
  void* m = mem_alloc_pages(bytes);
  if (!m) return nullptr;
  auto* b = static_cast<LineBlock*>(m);
  b->bytes = bytes - BLOCK_HEAD;
  b->fill = 0;
  b->live = 0;
  b->guarded = guardLines;
  blocks_.insert(std::upper_bound(blocks_.begin(), blocks_.end(), b, std::less<LineBlock*>()), b);
  return b;
}

void LineStore::drop_block(LineBlock* b) {
  auto it = std::lower_bound(blocks_.begin(), blocks_.end(), b, std::less<LineBlock*>());
  if (it != blocks_.end() && *it == b) blocks_.erase(it);
  if (filling_ == b) filling_ = nullptr;
  mem_free(b);
}

void LineStore::close_filling() {
  LineBlock* b = filling_;
  filling_ = nullptr;
  if (b && b->live == 0) drop_block(b);
}

LineBlock* LineStore::block_of(const Line* lp) const {
  auto p = reinterpret_cast<uintptr_t>(lp);
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), p,
                             [](uintptr_t a, LineBlock* b) { return a < reinterpret_cast<uintptr_t>(b); });
  if (it == blocks_.begin()) return nullptr;
  LineBlock* b = *(it - 1);
  auto start = reinterpret_cast<uintptr_t>(lines_of(b));
  return p >= start && p < start + b->bytes ? b : nullptr;
}

Line* LineStore::packed_slow(int64_t n) {
  size_t guard = guardLines ? LINE_GUARD : 0;
  size_t entry = LINE_HEADER_BYTES + static_cast<size_t>(n) + guard;
  // A long line would leave much of a block unused: it gets its own.
  if (entry > (BLOCK_MAPPING >> 4)) {
    Line* lp = single(n);
    if (lp) lp->used = static_cast<int32_t>(n);
    return lp;
  }
  if (!filling_ || filling_->fill + entry > filling_->bytes || filling_->guarded != guardLines) {
    close_filling();
    filling_ = new_block();
    if (!filling_) return nullptr;
  }
  LineBlock* b = filling_;
  auto* lp = new (lines_of(b) + b->fill) Line;
  b->fill += entry;
  ++b->live;
  lp->next = lp->prev = nullptr;
  lp->size = static_cast<int32_t>(entry - LINE_HEADER_BYTES - guard);
  lp->used = static_cast<int32_t>(n);
  lp->flags = 0;
  if (guard) set_guard(lp, GUARD_LIVE);
  return lp;
}

Line* LineStore::single(int64_t capacity) {
  size_t room = std::min(round_up(LINE_HEADER_BYTES + static_cast<size_t>(capacity)) - LINE_HEADER_BYTES,
                         size_t{INT32_MAX});
  size_t bytes = sizeof(SingleLink) + LINE_HEADER_BYTES + room;
  // A very long line takes fresh pages: they come cleared, and untouched
  // room costs nothing.
  void* m = bytes >= BIG_LINE ? mem_alloc_pages(bytes) : mem_calloc(1, bytes);
  if (!m) return nullptr;
  auto* link = static_cast<SingleLink*>(m);
  link->prev = nullptr;
  link->next = singles_;
  if (singles_) singles_->prev = link;
  singles_ = link;
  ++singleCount_;
  auto* lp = new (link + 1) Line;
  lp->next = lp->prev = nullptr;
  lp->size = static_cast<int32_t>(room);
  lp->used = 0;
  lp->flags = 0;
  return lp;
}

void LineStore::dispose(Line* lp) {
  ++disposals_;
  if (LineBlock* b = block_of(lp)) {
    if (lp->size < 0) {
      alloc_report("Free: memory already freed!");
      return;
    }
    if (b->guarded && guard_at(lp) != GUARD_LIVE) {
      alloc_report("Free: end guard gone!");
      return;
    }
    lp->size = -1;  // so that a second free is seen
    if (--b->live == 0) {
      // The block being filled starts again from the front; any other goes back.
      if (b == filling_)
        b->fill = 0;
      else
        drop_block(b);
    }
    return;
  }
  auto* link = reinterpret_cast<SingleLink*>(lp) - 1;
  if (!mem_check(link)) return;
  if (link->prev)
    link->prev->next = link->next;
  else
    singles_ = link->next;
  if (link->next) link->next->prev = link->prev;
  --singleCount_;
  mem_free(link);
}

void LineStore::release_all() {
  filling_ = nullptr;
  for (LineBlock* b : blocks_) mem_free(b);
  blocks_.clear();
  while (SingleLink* link = singles_) {
    singles_ = link->next;
    mem_free(link);
  }
  singleCount_ = 0;
}

}  // namespace quern
