// Guarded allocator on top of the system heap.
//
// Layout of a block: [front guard:2][kind:1][pad:5][size:8] data[size] [end guard:2].
// The 16-byte header keeps the data aligned for any type. Freed blocks wait in
// a small quarantine before they go back to the system, so that a second free
// of the same block is recognised by its freed guard. Page blocks are mapped
// from the system directly; while in quarantine they keep only their first page.
#include "core/alloc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>

#include "core/editor.h"

namespace quern {
namespace {

constexpr size_t HEADER = 16;
constexpr size_t TRAILER = 2;
constexpr size_t QUARANTINE_BLOCKS = 64;
constexpr size_t QUARANTINE_BYTES = 1 << 20;
constexpr unsigned char KIND_HEAP = 0;
constexpr unsigned char KIND_PAGES = 1;
constexpr size_t HUGE_PAGE = size_t{2} << 20;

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

unsigned char kind(const unsigned char* b) { return b[2]; }

size_t page_size() {
  long n = sysconf(_SC_PAGESIZE);
  return n > 0 ? static_cast<size_t>(n) : 4096;
}

size_t round_up(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// The whole mapping of a page block.
size_t mapping_bytes(const unsigned char* b) { return round_up(HEADER + block_size(b) + TRAILER, page_size()); }

void release(unsigned char* b) {
  if (kind(b) == KIND_PAGES)
    munmap(b, mapping_bytes(b));
  else
    std::free(b);
}

// Bytes a freed block keeps while it waits in quarantine.
size_t held_bytes(const unsigned char* b) { return kind(b) == KIND_PAGES ? 0 : block_size(b); }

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
    bytes += held_bytes(b);
    while (blocks.size() > QUARANTINE_BLOCKS || (bytes > QUARANTINE_BYTES && blocks.size() > 1)) {
      unsigned char* old = blocks.front();
      blocks.pop_front();
      bytes -= held_bytes(old);
      release(old);
    }
  }
  void flush() {
    for (unsigned char* b : blocks) release(b);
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

size_t mem_pages_fit(size_t n) { return round_up(HEADER + n + TRAILER, page_size()) - HEADER - TRAILER; }

void* mem_alloc_pages(size_t n, bool hugePages) {
  if (n > SIZE_MAX / 2) return nullptr;
  size_t bytes = round_up(HEADER + n + TRAILER, page_size());
  // A block of huge-page size or more starts on a huge-page boundary, so
  // that the system can back it with huge pages: far fewer page faults.
  size_t align = hugePages && bytes >= HUGE_PAGE ? HUGE_PAGE : page_size();
  size_t span = bytes + align - page_size();
  void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(m);
  uintptr_t aligned = round_up(start, align);
  if (aligned > start) munmap(m, aligned - start);
  if (aligned + bytes < start + span) munmap(reinterpret_cast<void*>(aligned + bytes), start + span - aligned - bytes);
  auto* b = reinterpret_cast<unsigned char*>(aligned);
#ifdef MADV_HUGEPAGE
  if (align == HUGE_PAGE) madvise(b, bytes, MADV_HUGEPAGE);
#endif
  set_front_guard(b, GUARD_LIVE);
  b[2] = KIND_PAGES;
  set_block_size(b, n);
  set_end_guard(b);
  return b + HEADER;
}

bool mem_check(const void* p) {
  if (!p) {
    alloc_report("Free: pointer is NULL!");
    return false;
  }
  const unsigned char* b = block_of(const_cast<void*>(p));
  unsigned short front = front_guard(b);
  if (front != GUARD_LIVE) {
    alloc_report(front == GUARD_FREED ? "Free: memory already freed!" : "Free: front guard gone!");
    return false;
  }
  if (end_guard(b) != GUARD_LIVE) {
    alloc_report("Free: end guard gone!");
    return false;
  }
  return true;
}

void mem_free(void* p) {
  if (!mem_check(p)) return;
  unsigned char* b = block_of(p);
  set_front_guard(b, GUARD_FREED);
  if (kind(b) == KIND_PAGES) {
    // Its pages go back now; the first stays, with the guard, for the quarantine.
    size_t keep = page_size();
    size_t all = mapping_bytes(b);
    if (all > keep) madvise(b + keep, all - keep, MADV_DONTNEED);
  } else {
    std::memset(b + HEADER, FILL_FREED, block_size(b));
  }
  quarantine().add(b);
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
  if (old >= n && kind(b) == KIND_HEAP) {
    set_block_size(b, n);
    set_end_guard(b);
    return p;
  }
  void* q = mem_alloc(n);
  if (!q) return nullptr;  // the old block stays as it was
  std::memcpy(q, p, std::min<uint64_t>(old, n));
  mem_free(p);
  return q;
}

void mem_free_all() { quarantine().flush(); }

bool mem_plenty() { return true; }

}  // namespace quern
