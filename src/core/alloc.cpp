// Guarded allocator on top of the system heap.
//
// Layout of a block: [front guard:2][pad:6][size:8] data[size] [end guard:2].
// The 16-byte header keeps the data aligned for any type. Freed blocks wait in
// a small quarantine before they go back to the system heap, so that a second
// free of the same block is recognised by its freed guard.
#include "core/alloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "core/editor.h"

namespace quern {
namespace {

constexpr size_t HEADER = 16;
constexpr size_t TRAILER = 2;
constexpr size_t QUARANTINE_BLOCKS = 64;
constexpr size_t QUARANTINE_BYTES = 1 << 20;

unsigned char* block_of(void* p) { return static_cast<unsigned char*>(p) - HEADER; }

unsigned short front_guard(const unsigned char* b) {
  unsigned short g;
  std::memcpy(&g, b, 2);
  return g;
}
void set_front_guard(unsigned char* b, unsigned short g) { std::memcpy(b, &g, 2); }

uint64_t block_size(const unsigned char* b) {
  uint64_t n;
  std::memcpy(&n, b + 8, 8);
  return n;
}
void set_block_size(unsigned char* b, uint64_t n) { std::memcpy(b + 8, &n, 8); }

unsigned short end_guard(const unsigned char* b) {
  unsigned short g;
  std::memcpy(&g, b + HEADER + block_size(b), 2);
  return g;
}
void set_end_guard(unsigned char* b) {
  unsigned short g = GUARD_LIVE;
  std::memcpy(b + HEADER + block_size(b), &g, 2);
}

// Process-wide, like the system heap beneath it.
struct Quarantine {
  std::deque<unsigned char*> blocks;
  size_t bytes = 0;
  void add(unsigned char* b) {
    blocks.push_back(b);
    bytes += block_size(b);
    while (blocks.size() > QUARANTINE_BLOCKS || (bytes > QUARANTINE_BYTES && blocks.size() > 1)) {
      unsigned char* old = blocks.front();
      blocks.pop_front();
      bytes -= block_size(old);
      std::free(old);
    }
  }
  void flush() {
    for (unsigned char* b : blocks) std::free(b);
    blocks.clear();
    bytes = 0;
  }
  ~Quarantine() { flush(); }
};

Quarantine& quarantine() {
  static Quarantine q;
  return q;
}

unsigned char* raw_alloc(size_t n) {
  if (n > SIZE_MAX - HEADER - TRAILER) return nullptr;
  auto* b = static_cast<unsigned char*>(std::malloc(HEADER + n + TRAILER));
  if (!b) return nullptr;
  std::memset(b, 0, HEADER);
  set_front_guard(b, GUARD_LIVE);
  set_block_size(b, n);
  set_end_guard(b);
  return b;
}

}  // namespace

void* mem_alloc(size_t n) {
  unsigned char* b = raw_alloc(n);
  if (!b) return nullptr;
  std::memset(b + HEADER, FILL_NEW, n);
  return b + HEADER;
}

void* mem_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  unsigned char* b = raw_alloc(count * size);
  if (!b) return nullptr;
  std::memset(b + HEADER, 0, count * size);
  return b + HEADER;
}

void mem_free(void* p) {
  if (!p) {
    alloc_report("Free: pointer is NULL!");
    return;
  }
  unsigned char* b = block_of(p);
  unsigned short front = front_guard(b);
  if (front == GUARD_LIVE) {
    if (end_guard(b) != GUARD_LIVE) {
      alloc_report("Free: end guard gone!");
      return;
    }
    std::memset(b + HEADER, FILL_FREED, block_size(b));
    set_front_guard(b, GUARD_FREED);
    quarantine().add(b);
    return;
  }
  alloc_report(front == GUARD_FREED ? "Free: memory already freed!" : "Free: front guard gone!");
}

void* mem_realloc(void* p, size_t n) {
  if (!p) return mem_alloc(n);
  unsigned char* b = block_of(p);
  unsigned short front = front_guard(b);
  if (front != GUARD_LIVE) {
    alloc_report(front == GUARD_FREED ? "Realloc: memory freed!" : "Realloc: no front guard!");
    return nullptr;
  }
  if (end_guard(b) != GUARD_LIVE) {
    alloc_report("Realloc: no end guard!");
    return nullptr;
  }
  uint64_t old = block_size(b);
  if (old >= n) {
    set_block_size(b, n);
    set_end_guard(b);
    return p;
  }
  void* q = mem_alloc(n);
  if (!q) return nullptr;  // the old block stays as it was
  std::memcpy(q, p, old);
  mem_free(p);
  return q;
}

void mem_free_all() { quarantine().flush(); }

bool mem_plenty() { return true; }

}  // namespace quern
