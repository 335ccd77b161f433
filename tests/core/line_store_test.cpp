// The line store: lines read from a file packed side by side in blocks, lines
// that grow moving out once, blocks going back when their lines are gone,
// and an editor that ends without looking at its lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/alloc.h"
#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/line_store.h"
#include "files/file_support.h"
#include "files/visit.h"
#include "support/harness.h"

namespace quern {
namespace {

// Lines of 0 to 80 bytes, every byte value but LF among them.
std::string sample_lines(int count, uint32_t seed = 1) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245 + 12345;
    size_t len = (seed >> 16) % 81;
    for (size_t k = 0; k < len; ++k) {
      char c = static_cast<char>((seed >> (k % 13)) + k * 7);
      out += c == '\n' ? 'n' : c;
    }
    out += '\n';
  }
  return out;
}

size_t slot_bytes(const Line* lp, bool guarded) {
  return LINE_HEADER_BYTES + static_cast<size_t>(lp->used) + (guarded ? 2 : 0);
}

Buffer* visit_bytes(test::FileEditor& f, const std::string& name, const std::string& bytes) {
  test::put_file(f.d / name, bytes);
  EXPECT_EQ(visit_file(name, 0), TRUE);
  return f.t.buffer();
}

TEST(LineStore, LinesReadFromAFileLieSideBySideExactlySized) {
  for (bool guarded : {false, true}) {
    test::FileEditor f;
    f.t.editor().lines.guardLines = guarded;
    const std::string bytes = sample_lines(2000);
    Buffer* bp = visit_bytes(f, "f", bytes);
    EXPECT_TRUE(test::joined_lines(bp) == bytes);
    int adjacent = 0;
    for (Line* lp = bp->headerLine->next; lp->next != bp->headerLine; lp = lp->next) {
      auto gap = reinterpret_cast<uint8_t*>(lp->next) - reinterpret_cast<uint8_t*>(lp);
      if (gap == static_cast<ptrdiff_t>(slot_bytes(lp, guarded))) ++adjacent;
      // No padding: a line read from a file has no spare room.
      EXPECT_EQ(lp->size, lp->used);
    }
    // Only where one block ends and the next begins is a line elsewhere.
    EXPECT_GE(adjacent, 2000 - 2) << "guarded " << guarded;
    EXPECT_EQ(f.t.editor().lines.single_lines(), 2u) << "only the header lines of *scratch* and f";
  }
}

// A big file is read while a second thread makes the next blocks ready: the
// lines are the file's, every block holds lines, and no block made ahead is
// left behind (a second visit of the file reuses nothing stale).
TEST(LineStore, ABigFileReadWithBlocksMadeAheadIsWholeAndTight) {
  test::FileEditor f;
  f.t.editor().lines.guardLines = false;
  std::string bytes;
  for (uint32_t seed = 1; bytes.size() < (size_t{12} << 20); ++seed) bytes += sample_lines(1000, seed);
  size_t slots = 0;
  for (size_t at = 0, lf; (lf = bytes.find('\n', at)) != std::string::npos; at = lf + 1)
    slots += LINE_HEADER_BYTES + (lf - at);
  const size_t room = mem_pages_fit((size_t{2} << 20) - 64) - LineStore::BLOCK_HEAD;
  for (int visit = 0; visit < 2; ++visit) {
    Buffer* bp = visit_bytes(f, visit ? "g" : "f", bytes);
    EXPECT_TRUE(test::joined_lines(bp) == bytes) << "visit " << visit;
  }
  // Two copies of the file's lines, each block filled but for a line's worth.
  EXPECT_LE(f.t.editor().lines.packed_blocks(), 2 * (slots / (room - 4096) + 1));
}

TEST(LineStore, AGrowingLineMovesOutOnceAndEveryHolderFollows) {
  test::FileEditor f;
  // A packed line fills its slot exactly: no padding to grow into.
  LineStore& store = f.t.editor().lines;
  store.guardLines = false;
  Buffer* bp = visit_bytes(f, "f", "one\nseven77\nthree\n");
  f.t.keys("C-n C-e");
  Line* packed = f.t.window()->dotLine;
  ASSERT_TRUE(store.holds_packed(packed));
  ASSERT_EQ(packed->size, packed->used);
  // A second window on the same line, and the mark on it in both.
  f.t.keys("C-SPC C-x 2 C-x o C-SPC");
  f.t.type("+");
  Line* moved = f.t.window()->dotLine;
  EXPECT_NE(moved, packed);
  EXPECT_FALSE(store.holds_packed(moved));
  EXPECT_EQ(line_string(moved), "seven77+");
  for (EditorWindow* wp = f.t.editor().text.wheadp; wp; wp = wp->next) {
    EXPECT_EQ(wp->dotLine, moved);
    EXPECT_EQ(wp->markLine, moved);
  }
  f.t.type(" and more");
  EXPECT_EQ(f.t.window()->dotLine, moved) << "a line that moved out has room to grow";
  EXPECT_EQ(line_string(moved), "seven77+ and more");
  EXPECT_EQ(line_number(bp, moved), 2);
}

TEST(LineStore, BlocksGoBackWhenTheirLinesAreGoneAndTheLastIsReused) {
  test::FileEditor f;
  LineStore& store = f.t.editor().lines;
  // Enough lines for several blocks.
  const std::string bytes = sample_lines(150000);
  Buffer* bp = visit_bytes(f, "big", bytes);
  const size_t blocks = store.packed_blocks();
  ASSERT_GE(blocks, 3u);
  // Deleting the first half of the lines empties the blocks that held them.
  f.t.keys("M-<");
  for (int i = 0; i < 75000; ++i) line_free_in(bp, bp->headerLine->next);
  EXPECT_LT(store.packed_blocks(), blocks);
  EXPECT_GT(store.packed_blocks(), 0u);
  // Emptying the buffer gives back all but the block still being filled,
  // and the next file goes into that block from its start.
  buffer_clear(0, bp);
  EXPECT_EQ(store.packed_blocks(), 1u);
  Buffer* small = visit_bytes(f, "small", "alpha\nbeta\n");
  Line* first = small->headerLine->next;
  buffer_clear(0, small);
  Buffer* again = visit_bytes(f, "again", "gamma\ndelta\n");
  EXPECT_EQ(again->headerLine->next, first) << "the same slot, reused";
  EXPECT_EQ(line_string(again->headerLine->next), "gamma");
  EXPECT_EQ(store.packed_blocks(), 1u);
}

// The VmFlags of the mapping that holds `p` ("hg": huge pages were asked for).
std::string mapping_flags(const void* p) {
  const auto at = reinterpret_cast<uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string row; std::getline(smaps, row);) {
    unsigned long lo = 0, hi = 0;
    // A mapping's first row begins "start-end "; its field rows never do.
    if (std::sscanf(row.c_str(), "%lx-%lx ", &lo, &hi) == 2) inside = at >= lo && at < hi;
    if (inside && row.rfind("VmFlags:", 0) == 0) return row + " ";
  }
  return "";
}

// A small text lives in the first block, which takes ordinary pages: a huge
// page would be cleared whole (2 MB) for its first line, the largest cost of a
// small start. A big text still gets huge pages after the first block.
TEST(LineStore, OnlyTheBlocksAfterTheFirstTakeHugePages) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
    GTEST_SKIP() << "no transparent huge pages in this system";
  test::FileEditor f;
  LineStore& store = f.t.editor().lines;
  Buffer* small = visit_bytes(f, "small", "alpha\nbeta\n");
  Line* first = small->headerLine->next;
  ASSERT_TRUE(store.holds_packed(first));
  ASSERT_EQ(store.packed_blocks(), 1u);
  const std::string smallFlags = mapping_flags(first);
  ASSERT_NE(smallFlags, "") << "no mapping holds the line";
  EXPECT_EQ(smallFlags.find(" hg "), std::string::npos) << smallFlags;

  Buffer* big = visit_bytes(f, "big", sample_lines(150000));
  ASSERT_GE(store.packed_blocks(), 3u);
  const std::string bigFlags = mapping_flags(big->headerLine->prev);
  EXPECT_NE(bigFlags.find(" hg "), std::string::npos) << bigFlags;
}

TEST(LineStore, TheEditorEndsWithoutWalkingItsLines) {
  auto t = std::make_unique<test::TestEditor>();
  test::ScratchDir d;
  t->editor().files.currentDirectory = d.dir();
  test::put_file(d / "f", sample_lines(50000));
  ASSERT_EQ(visit_file("f", 0), TRUE);
  t->keys("M-< x C-n C-k C-y C-_");  // some lines of their own, some undo records
  Editor& e = t->editor();
  Buffer* bp = t->buffer();
  ASSERT_GT(e.lines.packed_blocks(), 0u);
  ASSERT_GT(e.lines.single_lines(), 2u);
  // Cut the chain in the middle: a walk from either end would fall off it.
  Line* lp = bp->headerLine->next;
  for (int i = 0; i < 25000; ++i) lp = lp->next;
  lp->next = nullptr;
  const int64_t disposals = e.lines.disposals();
  editor_release(e);
  EXPECT_EQ(e.lines.disposals(), disposals) << "no line was freed one by one";
  EXPECT_EQ(e.lines.packed_blocks(), 0u);
  EXPECT_EQ(e.lines.single_lines(), 0u);
  EXPECT_EQ(e.text.bheadp, nullptr);
  t.reset();
}

TEST(LineStore, GuardsCatchASecondFreeAndAnOverrun) {
  for (bool guarded : {false, true}) {
    SCOPED_TRACE(guarded ? "guarded lines" : "plain lines");
    test::TestEditor t;
    LineStore& store = t.editor().lines;
    store.guardLines = guarded;
    Line* a = line_alloc_packed(5);
    Line* b = line_alloc_packed(5);
    store.dispose(a);
    EXPECT_TRUE(t.messages().empty());
    store.dispose(a);
    EXPECT_EQ(t.last_message(), "Free: memory already freed!");
    if (guarded) {
      b->text()[b->size] ^= 0x5A;  // one byte past its room
      store.dispose(b);
      EXPECT_EQ(t.last_message(), "Free: end guard gone!");
      b->text()[b->size] ^= 0x5A;
    }
    const size_t reports = t.messages().size();
    store.dispose(b);
    EXPECT_EQ(t.messages().size(), reports);
  }
  // A line of its own is a block of the guarded allocator.
  test::TestEditor t;
  Line* s = line_alloc(10);
  s->text()[s->size] ^= 0x5A;
  line_dispose(s);
  EXPECT_EQ(t.last_message(), "Free: end guard gone!");
  s->text()[s->size] ^= 0x5A;
  line_dispose(s);
  line_dispose(s);
  EXPECT_EQ(t.last_message(), "Free: memory already freed!");
}

// Every primitive on lines read from a file: kills, joins, typing, yanking
// and undo all the way back give the file again, byte for byte.
TEST(LineStore, EditingAndUndoingPackedLinesGivesTheFileBack) {
  test::FileEditor f;
  const std::string bytes = sample_lines(300, 7);
  Buffer* bp = visit_bytes(f, "f", bytes);
  f.t.keys("C-u 2 0 C-n C-k C-k C-k C-e C-d C-d a b c RET C-u 4 0 C-n C-SPC C-u 3 0 C-n C-w M-> C-y M-< C-u 5 C-n DEL");
  EXPECT_FALSE(test::joined_lines(bp) == bytes);
  for (int i = 0; i < 40; ++i) f.t.keys("C-x u");
  EXPECT_TRUE(test::joined_lines(bp) == bytes);
  f.t.queue("C-x C-w C-u");
  f.t.type("copy\r");
  EXPECT_TRUE(test::get_file(f.d / "copy") == bytes);
}

}  // namespace
}  // namespace quern
