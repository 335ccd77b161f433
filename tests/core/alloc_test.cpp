/*
 * Exercises the guarded heap through its public calls and reads the outcome from a TestEditor,
 * which is built first because reports arrive as its messages and beeps. A bad free or realloc is
 * expected to be reported and refused, not to crash. The damage tests save the byte just past the
 * requested size, overwrite it and later restore it, so the block can still be released.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/alloc.h"
#include "support/harness.h"

namespace quern {
namespace {

TEST(Alloc, FreshBlocksCarryTheirFillPattern) {
  test::TestEditor t;
  auto* p = static_cast<unsigned char*>(mem_alloc(33));
  auto* z = static_cast<unsigned char*>(mem_calloc(5, 7));
  ASSERT_TRUE(p && z);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(p[i], FILL_NEW) << i;
  for (int i = 0; i < 35; ++i) EXPECT_EQ(z[i], 0) << i;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
  mem_free(p);
  mem_free(z);
  EXPECT_TRUE(t.messages().empty());
}

TEST(Alloc, DoubleFreeIsReportedAndHarmless) {
  test::TestEditor t;
  void* p = mem_alloc(16);
  mem_free(p);
  EXPECT_EQ(t.beeps(), 0);
  mem_free(p);
  EXPECT_EQ(t.last_message(), "Free: memory already freed!");
  EXPECT_EQ(t.beeps(), 1);
}

TEST(Alloc, OneByteOverrunIsReportedAndTheBlockKept) {
  test::TestEditor t;
  auto* p = static_cast<unsigned char*>(mem_alloc(10));
  // The guard starts right at offset 10, with no alignment padding before it, so even a one-byte
  // overrun hits it.
  unsigned char saved = p[10];
  p[10] = 0;  // one byte past the end
  mem_free(p);
  EXPECT_EQ(t.last_message(), "Free: end guard gone!");
  // The damaged block was not released: repairing the guard lets it go.
  p[10] = saved;
  mem_free(p);
  // Still one message: the second free was accepted, not taken for a double free.
  EXPECT_EQ(t.messages().size(), 1u);
}

TEST(Alloc, ReallocShrinksInPlaceAndGrowsByCopy) {
  test::TestEditor t;
  auto* p = static_cast<char*>(mem_alloc(64));
  std::memcpy(p, "guarded", 8);
  // The end guard has to move to offset 8 with the new size, or the next realloc would refuse the
  // block.
  EXPECT_EQ(mem_realloc(p, 8), p);
  auto* q = static_cast<char*>(mem_realloc(p, 4096));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q, "guarded");
  mem_free(q);
  EXPECT_TRUE(t.messages().empty());
}

TEST(Alloc, ReallocOfDamagedBlockNeverCopies) {
  test::TestEditor t;
  auto* p = static_cast<unsigned char*>(mem_alloc(8));
  unsigned char saved = p[8];
  p[8] = 0;
  // On null the caller still owns p, which is freed below once repaired.
  EXPECT_EQ(mem_realloc(p, 100), nullptr);
  EXPECT_EQ(t.last_message(), "Realloc: no end guard!");
  p[8] = saved;
  mem_free(p);
}

// The blocks of the line store: whole pages, guarded like any other block.
TEST(Alloc, PageBlocksAreGuardedLikeOthers) {
  test::TestEditor t;
  // n may exceed the 2 MiB asked for; p[n - 1] is the last usable byte and p[n] the first of the
  // guard.
  size_t n = mem_pages_fit(size_t{2} << 20);
  EXPECT_GE(n, size_t{2} << 20);
  auto* p = static_cast<unsigned char*>(mem_alloc_pages(n));
  ASSERT_NE(p, nullptr);
  p[0] = 1;
  p[n - 1] = 2;
  unsigned char saved = p[n];
  p[n] = 0;  // one byte past the end
  mem_free(p);
  EXPECT_EQ(t.last_message(), "Free: end guard gone!");
  p[n] = saved;
  EXPECT_TRUE(mem_check(p));
  mem_free(p);
  EXPECT_EQ(t.messages().size(), 1u);
  mem_free(p);
  EXPECT_EQ(t.last_message(), "Free: memory already freed!");
  // Growing one copies it into an ordinary block.
  auto* q = static_cast<unsigned char*>(mem_alloc_pages(100));
  ASSERT_NE(q, nullptr);
  std::memcpy(q, "paged", 6);
  auto* r = static_cast<char*>(mem_realloc(q, 50));
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r, "paged");
  mem_free(r);
  EXPECT_EQ(t.messages().size(), 2u);
}

TEST(Alloc, SizeOverflowFailsCleanly) {
  test::TestEditor t;
  // The product would wrap to SIZE_MAX - 3.
  EXPECT_EQ(mem_calloc(SIZE_MAX / 2, 4), nullptr);
  // This size fits, but only 4 more bytes do before the sum wraps to a small number.
  EXPECT_EQ(mem_alloc(SIZE_MAX - 4), nullptr);
}

}  // namespace
}  // namespace quern
