/*
 * Checks killed text at three levels: the chunk chain of one kill, the ring of older kills, and
 * the copying of the current kill into a buffer. kill_start begins a kill, later calls add to
 * either end of it, and kill_text reads it back in order. These calls take no editor argument, so
 * each test makes a TestEditor first and they act on its state.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/kill.h"
#include "core/line.h"
#include "support/harness.h"

namespace quern {
namespace {

int chunk_count() {
  int n = 0;
  for (const KillChunk* c = kill_current().first; c; c = c->next) ++n;
  return n;
}

TEST(KillStore, GrowsBothWaysInOrderAcrossChunks) {
  // Random pieces added at either end, some larger than a chunk, against a
  // plain string.
  test::TestEditor t;
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    kill_start();
    std::string model;
    for (int step = 0; step < 40; ++step) {
      size_t len = rng() % 4 == 0 ? rng() % 20000 : rng() % 300;
      std::string piece(len, '\0');
      for (char& c : piece) c = static_cast<char>('a' + rng() % 26);
      switch (rng() % 3) {
        case 0:
          ASSERT_EQ(kill_append(piece), TRUE);
          model += piece;
          break;
        case 1:
          ASSERT_EQ(kill_prepend(piece), TRUE);
          model = piece + model;
          break;
        case 2: {
          // A backward delete over several lines hands its pieces in text order.
          BackwardKill back;
          std::string joined;
          for (int i = 0; i < 3; ++i) {
            // The newline keeps every part non-empty, even when the piece is empty. A piece of 9
            // letters gives parts of 9, 4 and 3 letters, each with its newline.
            std::string part = piece.substr(0, piece.size() / (i + 1)) + "\n";
            ASSERT_EQ(back.add(part), TRUE);
            joined += part;
          }
          back.commit();
          model = joined + model;
          break;
        }
      }
      ASSERT_EQ(kill_length(), static_cast<int64_t>(model.size()));
    }
    ASSERT_EQ(kill_text(), model) << "round " << round;
    EXPECT_EQ(kill_newline_count(), static_cast<int64_t>(std::count(model.begin(), model.end(), '\n')));
  }
}

TEST(KillStore, SmallBackwardKillsShareChunks) {
  // Backward-kill-word over and over: the room in front of the first chunk
  // is used, so the chain stays short.
  test::TestEditor t;
  kill_start();
  for (int i = 0; i < 10000; ++i) {
    // There is no commit here: the text has reached the kill by the time back goes out of scope,
    // as the length of 30000 shows.
    BackwardKill back;
    ASSERT_EQ(back.add("abc"), TRUE);
  }
  EXPECT_EQ(kill_length(), 30000);
  // A chunk for each kill would make 10000 of them. The bound is what full chunks need, plus a
  // little for partly filled ones.
  EXPECT_LE(chunk_count(), 30000 / KILL_CHUNK_SIZE + 2);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(kill_insert_char('x', KILL_FORWARD), TRUE);
  EXPECT_LE(chunk_count(), 40000 / KILL_CHUNK_SIZE + 3);
}

TEST(KillRing, OldestKillIsDroppedWhenFull) {
  test::TestEditor t;
  t.editor().kill.maximum = 3;
  for (const char* text : {"A", "B", "C"}) {
    kill_start();
    kill_append(text);
  }
  // Yank-pop has made B current; a new kill still drops the oldest, A.
  ASSERT_TRUE(kill_rotate());
  EXPECT_EQ(kill_text(), "B");
  kill_start();
  kill_append("D");
  std::string order;
  // Four reads of a ring of three: the last comes round to D again, which shows that A is gone.
  for (int i = 0; i < 4; ++i) {
    order += kill_text();
    kill_rotate();
  }
  EXPECT_EQ(order, "DCBD");
}

TEST(KillRing, WithoutUndoThereIsOnlyOneKill) {
  test::TestEditor t;
  t.editor().undo.threshold = 1;
  kill_start();
  kill_append("old");
  // With this threshold the second kill_start replaces the old kill instead of putting a new one
  // beside it.
  kill_start();
  kill_append("new");
  EXPECT_EQ(t.editor().kill.ring.size(), 1u);
  EXPECT_EQ(kill_text(), "new");
}

TEST(KillRing, TheClipboardBorrowsTheKillBuffer) {
  test::TestEditor t;
  kill_start();
  kill_append("mine");
  ASSERT_TRUE(kill_borrow());
  EXPECT_FALSE(kill_borrow());
  EXPECT_EQ(kill_length(), 0);
  kill_start();
  kill_append("clipboard text");
  EXPECT_EQ(kill_text(), "clipboard text");
  ASSERT_TRUE(kill_restore());
  EXPECT_FALSE(kill_restore());
  EXPECT_EQ(kill_text(), "mine");
  EXPECT_EQ(t.editor().kill.ring.size(), 1u);
}

// In the cases | is the point and ^ the mark. The expected lines are the newlines in the n copies,
// so a kill with one newline yanked twice gives 2; the line made for a point at the end of the
// buffer is not counted.
TEST(KillCopyOut, InsertsAtThePointAndMarksTheStart) {
  struct Case {
    const char* before;
    const char* kill;
    int n;
    const char* after;
    int64_t lines;
  } cases[] = {
      {"a|b\n", "XY", 1, "a^XY|b\n", 0},
      {"a|b\n", "1\n2\n3", 1, "a^1\n2\n3|b\n", 2},
      {"a|b\n", "1\n", 2, "a^1\n1\n|b\n", 2},
      {"|ab\n", "\nx", 1, "^\nx|ab\n", 1},
      {"ab|\n", "x\n", 1, "ab^x\n|\n", 1},
      {"ab\n|", "x\ny\n", 1, "ab\n^x\ny\n|\n", 2},
      {"|", "x", 1, "^x|\n", 0},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.before);
    kill_start();
    kill_append(c.kill);
    // No count can be -1, so a case that expects 0 fails if the call leaves this unset.
    int64_t lines = -1;
    EXPECT_EQ(kill_copy_out(c.n, &lines), TRUE) << c.before;
    EXPECT_EQ(t.state('|', '^'), c.after) << c.before << " + " << c.kill;
    EXPECT_EQ(lines, c.lines) << c.before;
  }
  test::TestEditor t;
  t.load("a|b\n");
  EXPECT_EQ(kill_copy_out(1, nullptr), FALSE);
  EXPECT_EQ(t.last_message(), "Nothing to yank.");
}

TEST(KillCopyOut, TextAfterThePointFollowsForOtherWindowsToo) {
  test::TestEditor t;
  t.load("ab|cd\n");
  auto* other = new EditorWindow;
  other->buffer = t.buffer();
  other->dotLine = t.buffer()->headerLine->next;
  other->dotOffset = 3;  // on the d
  other->topLine = other->dotLine;
  t.buffer()->windowCount++;
  t.window()->next = other;
  kill_start();
  kill_append("1\n2");
  ASSERT_EQ(kill_copy_out(1, nullptr), TRUE);
  EXPECT_EQ(t.state(), "ab1\n2|cd\n");
  EXPECT_EQ(other->dotLine, t.buffer()->headerLine->prev);
  // The d was one past the insertion at offset 2. The last line now begins with the 2 of the kill,
  // so the d is at 1 + 1 = 2.
  EXPECT_EQ(other->dotOffset, 2);
}

}  // namespace
}  // namespace quern
