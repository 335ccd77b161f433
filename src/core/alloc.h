// Guarded allocator: every block carries guard words and fill patterns so that
// overruns and double frees are reported instead of corrupting the heap.
#pragma once
#include <cstddef>

namespace quern {

constexpr unsigned short GUARD_LIVE = 0x4D4D;
constexpr unsigned short GUARD_FREED = 0x4646;
constexpr unsigned char FILL_NEW = 0x45;
constexpr unsigned char FILL_FREED = 0x55;

void* mem_alloc(size_t n);
// A large block of whole pages straight from the system, for the line store:
// not filled (its pages cost nothing until they are written), big blocks on
// huge-page boundaries unless `hugePages` is false. Guarded and freed like
// any other block.
void* mem_alloc_pages(size_t n, bool hugePages = true);
// Usable bytes of a block from mem_alloc_pages of at least `n` bytes that
// fills its pages exactly.
size_t mem_pages_fit(size_t n);
void* mem_calloc(size_t count, size_t size);
void mem_free(void* p);
// Checks a block's guards as mem_free does, reporting the same way; true when
// the block is live and whole.
bool mem_check(const void* p);
void* mem_realloc(void* p, size_t n);
// Blocks still held back to catch double frees are released; called at exit.
void mem_free_all();
bool mem_plenty();

}  // namespace quern
