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
void* mem_calloc(size_t count, size_t size);
void mem_free(void* p);
void* mem_realloc(void* p, size_t n);
// Blocks still held back to catch double frees are released; called at exit.
void mem_free_all();
bool mem_plenty();

}  // namespace quern
