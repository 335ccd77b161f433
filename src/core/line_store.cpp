// The line store: packed blocks found by address, lines of their own in a list.
//
// A packed block: [LineBlock] then lines, each [header][text][guard?], one
// right after the other. A line of its own: [SingleLink][header][text], one guarded
// allocation, so the allocator's guards watch it directly.
#include "core/line_store.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#include "core/alloc.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/threads.h"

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

namespace {

// Bytes of every block of packed lines.
size_t block_bytes() { return mem_pages_fit(BLOCK_MAPPING - 64); }

// Bulk reading of a file smaller than this is not worth a second thread.
constexpr uint64_t BULK_THREAD_MIN = uint64_t{8} << 20;
// Blocks made ready ahead of the reader: each one costs memory until used.
constexpr size_t BLOCKS_AHEAD = 1;

}  // namespace

// Fresh memory costs most of the time of reading a big file: the system
// clears every page on first touch. This thread takes those first touches
// while the reader fills the block before. It only maps and touches blocks
// (mem_alloc_pages keeps no shared state); the store itself stays with the
// editor's thread.
class BlockMaker {
 public:
  // Without a thread no block is made ahead: the store makes its own.
  BlockMaker() { start_thread(worker_, [this] { run(); }); }
  ~BlockMaker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (void* m : ready_) mem_free(m);
  }
  BlockMaker(const BlockMaker&) = delete;
  BlockMaker& operator=(const BlockMaker&) = delete;

  // A block made ready, or null when none is (the caller makes its own
  // rather than wait).
  void* take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ready_.empty()) return nullptr;
    void* m = ready_.front();
    ready_.pop_front();
    wake_.notify_all();
    return m;
  }

 private:
  void run() {
    const size_t bytes = block_bytes();
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      if (ready_.size() >= BLOCKS_AHEAD) {
        wake_.wait(lock);
        continue;
      }
      lock.unlock();
      auto* m = static_cast<volatile uint8_t*>(mem_alloc_pages(bytes));
      // Without huge pages every page is touched on its own.
      if (m)
        for (size_t at = 0; at < bytes; at += page) m[at] = 0;
      lock.lock();
      if (!m) break;
      ready_.push_back(const_cast<uint8_t*>(m));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<void*> ready_;
  bool stop_ = false;
  std::thread worker_;  // last: starts once the rest is ready
};

LineStore::LineStore() : guardLines(GUARD_LINES_DEFAULT) {}

LineStore::~LineStore() { release_all(); }

void LineStore::begin_bulk(uint64_t bytes) {
  if (bytes >= BULK_THREAD_MIN && !maker_) maker_ = std::make_unique<BlockMaker>();
}

void LineStore::end_bulk() { maker_.reset(); }

LineBlock* LineStore::new_block() {
  size_t bytes = block_bytes();
  void* m = maker_ ? maker_->take() : nullptr;
  // The first block takes ordinary pages: a small text touches a few of
  // them, where a huge page is cleared whole (2 MB) at the first line, which
  // doubled the time of a small start. The blocks after it, for big texts,
  // take huge pages.
  if (!m) m = mem_alloc_pages(bytes, !blocks_.empty());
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

LineBlock* LineBatch::new_block(size_t bytes, bool hugePages) {
  void* m = mem_alloc_pages(bytes, hugePages);
  if (!m) return nullptr;
  auto* b = static_cast<LineBlock*>(m);
  b->bytes = bytes - BLOCK_HEAD;
  b->fill = 0;
  b->live = 0;
  b->guarded = guarded_;
  blocks_.push_back(b);
  return b;
}

Line* LineBatch::packed(int64_t n) {
  if (n < 0) return nullptr;
  size_t guard = guarded_ ? LINE_GUARD : 0;
  size_t entry = LINE_HEADER_BYTES + static_cast<size_t>(n) + guard;
  LineBlock* b = filling_;
  if (!b || b->fill + entry > b->bytes) {
    if (entry > (BLOCK_MAPPING >> 4)) {
      // A long line: a block of its own, which goes when the line does.
      b = new_block(mem_pages_fit(BLOCK_HEAD + entry), false);
    } else {
      b = filling_ = new_block(block_bytes(), true);
    }
    if (!b) return nullptr;
  }
  auto* lp = new (lines_of(b) + b->fill) Line;
  b->fill += entry;
  ++b->live;
  lp->next = lp->prev = nullptr;
  lp->size = static_cast<int32_t>(n);
  lp->used = static_cast<int32_t>(n);
  lp->flags = 0;
  if (guard) set_guard(lp, GUARD_LIVE);
  return lp;
}

LineBatch::~LineBatch() {
  for (LineBlock* b : blocks_) mem_free(b);
}

void LineStore::adopt(LineBatch& batch) {
  // Every block of a batch holds a line: it makes a block only for one.
  for (LineBlock* b : batch.blocks_) {
    blocks_.insert(std::upper_bound(blocks_.begin(), blocks_.end(), b, std::less<LineBlock*>()), b);
    ++adoptedBlocks_;
  }
  batch.blocks_.clear();
  batch.filling_ = nullptr;
}

void LineStore::release_all() {
  maker_.reset();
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
