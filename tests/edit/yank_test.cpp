/*
 * Feeds keys to an editor and checks what kills, yanks, pops and region commands leave behind: the
 * text with its point and mark, the kill text and the message line. In the loaded strings | is the
 * point and ^ the mark. Kills made in a row gather in one entry of the kill ring, while a motion
 * between them starts a new entry, so the order of the keys decides what C-y inserts. Some tests
 * call the kill and region functions directly, to check ring limits and region counts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/kill.h"
#include "core/line.h"
#include "display/display.h"
#include "edit/cases.h"
#include "edit/region.h"
#include "edit/yank.h"

namespace quern {
namespace {

using test::KeysCase;
using test::run_cases;

TEST(Yank, KillsComeBackWhereTheyWereMade) {
  // A yank leaves the mark where the text starts and the point after it. In the C-w C-e C-y row
  // the kill leaves "a|f", the motion gives "af|", and the text goes in there.
  run_cases({
      {"ab|cd\nef\n", "C-k C-y", "ab^cd|\nef\n"},
      {"ab|cd\nef\n", "C-k C-k C-y", "ab^cd\n|ef\n"},
      {"ab|cd\nef\n", "C-k C-e C-y", "ab^cd|\nef\n"},
      {"a^bc\nde|f\n", "C-w C-y", "a^bc\nde|f\n"},
      {"a^bc\nde|f\n", "C-w C-e C-y", "af^bc\nde|\n"},
      {"a|b\n", "C-k C-y C-y", "ab^b|\n"},
  });
}

TEST(Yank, WithAnArgumentThePointStaysBeforeTheText) {
  // The ends are swapped here: the mark lands after the yanked text.
  run_cases({
      {"|one\ntwo\n", "C-k C-k C-k C-u C-y", "|one\ntwo^\n"},
      {"x|yz\n", "C-k C-u C-y", "x|yz^\n"},
  });
}

TEST(Yank, Messages) {
  test::TestEditor t;
  t.load("|one\ntwo\nthree\n");
  t.keys("C-y");
  EXPECT_EQ(t.last_message(), "Nothing to yank.");
  EXPECT_EQ(t.beeps(), 1);
  // With a count C-k takes whole lines, here "one\ntwo\n", so the message counts lines. The next
  // kill takes "three" without its line end and is reported as chars.
  t.keys("C-u 2 C-k C-y");
  EXPECT_EQ(t.last_message(), "Yanked 2 lines");
  t.keys("C-k C-y");
  EXPECT_EQ(t.last_message(), "Yanked chars..");
}

TEST(Yank, ForwardAndBackwardKillsJoinInTextOrder) {
  // C-k, a backward kill, C-k: the backward text goes in front, the second
  // forward kill after everything.
  test::TestEditor t;
  t.load("abc def|ghi\njkl\n");
  // "ghi" is killed first, the counted DEL puts "def" in front of it, and the last C-k adds the
  // line end, which pulls "jkl" up.
  t.keys("C-k C-u 3 DEL C-k");
  EXPECT_EQ(t.state(), "abc |jkl\n");
  EXPECT_EQ(kill_text(), "defghi\n");
  t.keys("C-y");
  EXPECT_EQ(t.state(), "abc defghi\n|jkl\n");
}

TEST(Yank, KillsAroundTheChunkSize) {
  // One byte below a chunk of 8192, exactly one chunk, one byte above, and one byte past three
  // chunks.
  for (int len : {8191, 8192, 8193, 3 * 8192 + 1}) {
    test::TestEditor t;
    std::string line(static_cast<size_t>(len), 'x');
    // The letters vary so that swapped or shifted chunks show. The pattern repeats after 182
    // bytes, and 8192 is no multiple of that.
    for (int i = 0; i < len; i += 7) line[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
    t.load("|" + line + "\nnext\n");
    t.keys("C-k");
    EXPECT_EQ(kill_length(), len);
    t.keys("C-y");
    EXPECT_EQ(t.text(), line + "\nnext\n") << len;
    // And as a multi-line kill that starts in the middle of a chunk.
    t.load("ab|\n" + line + "\nnext\n");
    // The three kills take the line end after "ab", the long line and its own line end, hence len
    // + 2.
    t.keys("C-k C-k C-k");
    EXPECT_EQ(kill_length(), len + 2);
    t.keys("C-y");
    EXPECT_EQ(t.text(), "ab\n" + line + "\nnext\n") << len;
  }
}

TEST(Yank, PopReplacesTheYankWithOlderKills) {
  test::TestEditor t;
  t.load("|one\ntwo\nthree\nx\n");
  // Each C-f steps over a line end and so separates the kills: the ring holds "three", "two" and
  // "one", newest first.
  t.keys("C-k C-f C-k C-f C-k C-n");
  ASSERT_EQ(t.state(), "\n\n\n|x\n");
  t.keys("C-y");
  EXPECT_EQ(t.state(), "\n\n\nthree|x\n");
  t.keys("M-y");
  EXPECT_EQ(t.state(), "\n\n\ntwo|x\n");
  t.keys("M-y M-y");
  EXPECT_EQ(t.state(), "\n\n\nthree|x\n") << "after the oldest comes the newest";
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "\n\n\n|x\n") << "one undo takes out what the pops left";
}

TEST(Yank, PopAfterAnotherCommand) {
  test::TestEditor t;
  t.load("|ab\ncd\n");
  t.keys("C-k C-n M-y");
  EXPECT_EQ(t.state(), "\nab|cd\n") << "M-y after a motion yanks";
  t.editor().dispatch.yarrow = true;
  t.keys("C-a M-y");
  EXPECT_EQ(t.last_message(), "Previous command was not a yank");
  EXPECT_EQ(t.state(), "\n|abcd\n");
  // A threshold of 0 turns undo off, and then M-y is refused even straight after a yank.
  t.editor().undo.threshold = 0;
  t.keys("C-y M-y");
  EXPECT_EQ(t.last_message(), "Yank-pop needs undo enabled (meta-x undo-high-threshold)");
}

TEST(Yank, ReplacesTheSelectionWithPendingDelete) {
  test::TestEditor t;
  t.load("new\nold ^text|\n", '|', '^');
  kill_start();
  kill_append("new");
  t.editor().text.pendingDelete = true;
  selection_start(SELECT_KEYBOARD);
  t.keys("C-y");
  EXPECT_EQ(t.text(), "new\nold new\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "new\nold text\n") << "one undo brings the selection's text back";
}

TEST(Yank, SetKillRing) {
  struct Case {
    int n;
    int status;
    int maximum;
  } cases[] = {{1, FALSE, 2}, {2, TRUE, 2}, {5, TRUE, 5}, {20, TRUE, 20}, {50, FALSE, 20}, {-3, FALSE, 2}};
  for (auto c : cases) {
    test::TestEditor t;
    EXPECT_EQ(set_kill_ring(FF_ARG, c.n), c.status) << c.n;
    EXPECT_EQ(t.editor().kill.maximum, c.maximum) << c.n;
    EXPECT_EQ(t.last_message(), "Kill Ring max set to " + std::to_string(c.maximum) + " ");
  }
  // A lower maximum takes effect at the next kill.
  test::TestEditor t;
  for (int i = 0; i < 6; ++i) {
    kill_start();
    kill_append(std::to_string(i));
  }
  set_kill_ring(FF_ARG, 3);
  EXPECT_EQ(t.editor().kill.ring.size(), 6u);
  kill_start();
  EXPECT_EQ(t.editor().kill.ring.size(), 3u);
}

TEST(Region, TheRegionRecord) {
  // A line end counts as one character, and lines is the number of line ends inside plus one.
  // "b\ncd\ne" gives size 6 and 3 lines, whichever end holds the point.
  struct Case {
    const char* text;
    int64_t size;
    int64_t lines;
  } cases[] = {
      {"a|bc^d\n", 2, 1}, {"a^bc|d\n", 2, 1}, {"a|b\ncd\ne^f\n", 6, 3}, {"a^b\ncd\ne|f\n", 6, 3},
      {"ab|\n^", 1, 2},   {"^|", 0, 1},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.text, '|', '^');
    Region r;
    ASSERT_EQ(get_region(r), TRUE) << c.text;
    EXPECT_EQ(r.size, c.size) << c.text;
    EXPECT_EQ(r.lines, c.lines) << c.text;
  }
  test::TestEditor t;
  t.load("a|b\n");
  Region r;
  EXPECT_EQ(get_region(r), FALSE);
  EXPECT_EQ(t.last_message(), "No mark in this window");
}

TEST(Region, KillAndCopy) {
  run_cases({
      {"a^bc\nde|f\n", "C-w", "a|^f\n"},
      {"a|bc\nde^f\n", "C-w", "a|^f\n"},
      {"a^bc\nde|f\n", "M-w", "a^bc\nde|f\n"},
      {"ab|c\n", "C-w", "ab|c\n", 1},
  });
  test::TestEditor t;
  t.load("a^bc\nde|f\n", '|', '^');
  t.keys("M-w");
  EXPECT_EQ(t.last_message(), "Region copied.");
  EXPECT_EQ(kill_text(), "bc\nde");
  t.keys("C-k");
  EXPECT_EQ(kill_text(), "bc\ndef") << "a kill after a copy joins it";
  t.load("a^bc\nde|f\n", '|', '^');
  t.keys("C-w C-x u");
  EXPECT_EQ(t.state(), "abc\nde|f\n") << "undo puts the point back where the kill started";
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

TEST(YankScenario, KillTwiceYankTwiceUndo) {
  test::TestEditor t;
  t.type("one\rtwo\rthree");
  // The two C-k take "two\n" as one kill. Each C-y is an undo step of its own, so the single undo
  // below removes just the second copy.
  t.keys("C-p C-a C-k C-k C-y C-y");
  EXPECT_EQ(t.state(), "one\ntwo\ntwo\n|three\n");
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "one\ntwo\n|three\n");
}

}  // namespace
}  // namespace quern
