// Where lines live. Lines read from a file are packed side by side, header
// and text, into large blocks; every other line has a block of its own. A
// packed line that must grow moves out once (the text primitives copy it).
// Freed packed lines are counted against their block, and a block whose
// lines are all gone goes back at once. Ending the editor lets go of the
// blocks without looking at a single line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "core/text.h"

namespace quern {

// The head of a block of packed lines; the lines follow it.
struct LineBlock {
  size_t bytes;   // room for lines after the head
  size_t fill;    // bytes handed out
  uint32_t live;  // lines handed out and not yet freed
  bool guarded;   // each line ends with a guard
};
struct SingleLink;  // what links a line with a block of its own to the others
class BlockMaker;   // makes blocks ready on a second thread while a big file is read
class LineStore;

// Packed lines made on a thread of its own (a part of a big file read in
// parallel): the batch has blocks of its own, which the store takes over in
// one step once that thread is done (LineStore::adopt). Only mapping pages is
// done on the other thread; blocks the store never took go back in the
// destructor, on the editor's thread.
class LineBatch {
 public:
  explicit LineBatch(bool guarded) : guarded_(guarded) {}
  ~LineBatch();
  LineBatch(const LineBatch&) = delete;
  LineBatch& operator=(const LineBatch&) = delete;
  // As LineStore::packed; a line too big to share a block gets a block of
  // its own.
  Line* packed(int64_t n);

 private:
  friend class LineStore;
  LineBlock* new_block(size_t bytes, bool hugePages);
  std::vector<LineBlock*> blocks_;
  LineBlock* filling_ = nullptr;
  bool guarded_;
};

class LineStore {
 public:
  LineStore();
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // A packed line with room for exactly `n` bytes, `used` = n, flags 0, text
  // not cleared; null when out of memory. Lines follow each other without
  // padding (the header is packed).
  // A line too big to share a block gets one of its own.
  Line* packed(int64_t n) {
    // The common case, a short line in the block being filled, inline.
    LineBlock* b = filling_;
    if (b && !b->guarded && n >= 0 && n < 4096) {
      size_t entry = LINE_HEADER_BYTES + static_cast<size_t>(n);
      if (b->fill + entry <= b->bytes) {
        auto* lp = new (reinterpret_cast<uint8_t*>(b) + BLOCK_HEAD + b->fill) Line;
        b->fill += entry;
        ++b->live;
        lp->next = lp->prev = nullptr;
        lp->size = static_cast<int32_t>(entry - LINE_HEADER_BYTES);
        lp->used = static_cast<int32_t>(n);
        lp->flags = 0;
        return lp;
      }
    }
    return packed_slow(n);
  }
  // Where the lines of a block start.
  static constexpr size_t BLOCK_HEAD = (sizeof(LineBlock) + 7) & ~size_t{7};
  // A zero-filled line of its own with room for `capacity` bytes (at least).
  Line* single(int64_t capacity);
  // Gives back the storage of a line that is in no list any more. A second
  // free and a damaged guard are reported, as by the guarded allocator.
  void dispose(Line* lp);
  // Lets go of every block at once; every line is gone afterwards.
  void release_all();

  // The block packed lines go into now is finished: later lines start a new one.
  void close_filling();

  // About `bytes` of text are about to become packed lines (a file being
  // read). For a big file, the next blocks are made ready on a second thread,
  // so that the system clears their pages while this one fills the block
  // before. end_bulk() stops that; it is also stopped when the store goes.
  void begin_bulk(uint64_t bytes);
  void end_bulk();

  // Takes over the blocks of a batch (made by another thread, now done):
  // its lines are packed lines of this store from now on.
  void adopt(LineBatch& batch);

  // True for a line that lives in a block of packed lines.
  bool holds_packed(const Line* lp) const { return block_of(lp) != nullptr; }
  // For tests and statistics.
  size_t packed_blocks() const { return blocks_.size(); }
  size_t single_lines() const { return singleCount_; }
  size_t adopted_blocks() const { return adoptedBlocks_; }
  int64_t disposals() const { return disposals_; }
  // Lines in blocks carry a guard of their own, so that an overrun of one
  // line and a second free are caught (on in debug builds).
  bool guardLines;

 private:
  Line* packed_slow(int64_t n);
  LineBlock* block_of(const Line* lp) const;
  LineBlock* new_block();
  void drop_block(LineBlock* b);

  std::unique_ptr<BlockMaker> maker_;  // while a big file is read
  std::vector<LineBlock*> blocks_;  // sorted by address
  LineBlock* filling_ = nullptr;
  SingleLink* singles_ = nullptr;   // head of the list of lines with blocks of their own
  size_t singleCount_ = 0;
  size_t adoptedBlocks_ = 0;
  int64_t disposals_ = 0;
};

}  // namespace quern
