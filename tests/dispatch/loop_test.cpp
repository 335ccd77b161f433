/*
 * Feeds scripted keys to the command loop and checks the text, cursor, messages and beeps that
 * result. Each test builds its own TestEditor, so counts, flags and bindings do not leak between
 * tests. In the loaded and expected texts a | marks the cursor. Named keys go in through keys(),
 * literal characters through type(), and the free functions key_read and key_unread work on the
 * current editor's dispatch state.
 */
#include <gtest/gtest.h>

#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "frontend/input_queue.h"
#include "support/harness.h"

namespace quern {
namespace {

struct KeysCase {
  const char* before;
  const char* keys;
  const char* after;
};

TEST(CommandLoop, TypingAndNumericArguments) {
  // Each C-u without digits multiplies the count by four, so two give 16, while digits replace
  // that value: C-u 1 2 is 12. After C-q, octal digits form one byte: 1 2 is 10, a line break, and
  // the a that ends the number is then typed. 8 is not octal, so it is inserted as it stands.
  const KeysCase cases[] = {
      {"|", "a b c", "abc|\n"},
      {"|", "C-u 3 x", "xxx|\n"},
      {"|", "C-u x", "xxxx|\n"},
      {"|", "C-u C-u x", "xxxxxxxxxxxxxxxx|\n"},
      {"|", "C-u 1 2 x", "xxxxxxxxxxxx|\n"},
      {"|", "M-3 x", "xxx|\n"},
      {"|", "ESC 3 x", "xxx|\n"},
      {"|", "M-1 2 x", "xxxxxxxxxxxx|\n"},
      {"|", "C-u 0 x", "|"},
      {"a|b\n", "C-u 2 C-q C-j", "a\n\n|b\n"},
      {"|", "C-q 1 2 a", "\na|\n"},
      {"|", "C-q 0 1 2 a", "\na|\n"},
      {"|", "C-q 8", "8|\n"},
      {"|", "C-q C-x", "\x18|\n"},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.before);
    t.keys(c.keys);
    EXPECT_EQ(t.state(), c.after) << c.keys;
  }
}

// Octal 412 is 266, and its low byte is 266 - 256 = 10. Unlike C-q C-j, this puts the byte inside
// the line, so the line count stays 1.
TEST(CommandLoop, QuotedHighValueStoresItsLowByteWithoutSplitting) {
  test::TestEditor t;
  t.keys("C-q 4 1 2");
  ASSERT_EQ(t.buffer()->lines.count, 1);
  EXPECT_EQ(t.text(), "\n\n");  // one line holding the byte 10, then its line end
}

TEST(CommandLoop, RepeatedUniversalArgumentSaturates) {
  test::TestEditor t;
  // Ten C-u would make 4 to the tenth, 1048576. Since x is typed on an empty line, the cursor
  // offset equals the number of copies inserted.
  t.keys("C-u C-u C-u C-u C-u C-u C-u C-u C-u C-u x");
  EXPECT_EQ(t.window()->dotOffset, ARG_MAX);
  t.load("|");
  t.keys("C-u 9 9 9 9 9 9 9 x");
  EXPECT_EQ(t.window()->dotOffset, ARG_MAX);
}

TEST(CommandLoop, NegativeArguments) {
  // A negative count refuses to insert, which beeps.
  for (const char* keys : {"M-- 2 x", "M-- x", "C-u - x", "ESC - 7 x"}) {
    test::TestEditor t;
    t.keys(keys);
    EXPECT_EQ(t.text(), "") << keys;
    EXPECT_EQ(t.beeps(), 1) << keys;
  }
}

// An unbound key on its own is ignored silently, but one after a prefix is reported with the whole
// sequence and a beep.
TEST(CommandLoop, UnboundKeys) {
  test::TestEditor t;
  t.keys("F7");
  EXPECT_EQ(t.beeps(), 0);
  EXPECT_TRUE(t.messages().empty());

  t.keys("C-x C-z");
  EXPECT_EQ(t.last_message(), "No binding on key C-x C-z-");
  EXPECT_EQ(t.beeps(), 1);
  EXPECT_EQ(t.text(), "");
}

TEST(CommandLoop, UpperCaseFallsBackToLowerCaseBinding) {
  // C-x U is bound nowhere, so it runs C-x u (undo, with nothing to undo).
  test::TestEditor t;
  t.keys("C-x U");
  EXPECT_EQ(t.last_message(), "Undo stack is empty.");
}

// One editor gets a single Meta code and the other gets two keys, ESC and then x; both must reach
// the same command.
TEST(CommandLoop, MetaKeyAndEscapeAreTheSame) {
  test::TestEditor a;
  a.queue("M-x");
  a.type("toggle-visible-bell\r");
  test::TestEditor b;
  b.queue("ESC x");
  b.type("toggle-visible-bell\r");
  ASSERT_FALSE(a.messages().empty());
  EXPECT_EQ(a.last_message(), b.last_message());
  EXPECT_EQ(a.last_message(), "Visible bell is enabled.");
  EXPECT_EQ(b.messages().front(), "ESC-") << "the pending prefix is echoed";
}

// The key pushed back last is read first. Pushing ESC on top of a waiting key folds the two into
// one Meta code in pushedKey, and key_read hands them out again as ESC and then the key.
TEST(CommandLoop, PushedBackEscapeMakesTheNextKeyMeta) {
  test::TestEditor t;
  key_unread('x');
  key_unread(KEY_ESC);
  EXPECT_EQ(key_read(false), KEY_ESC);
  EXPECT_EQ(key_read(false), 'x');
  key_unread('y');
  key_unread(KEY_ESC);
  EXPECT_TRUE(t.editor().dispatch.pushedKey & KEY_META);
}

TEST(CommandLoop, KeyboardQuitAborts) {
  test::TestEditor t;
  t.keys("C-g");
  EXPECT_EQ(t.last_message(), "Quit.");
  // Beeps add up over the editor's life, so the 2 below means one more for the C-g inside the
  // prefix.
  EXPECT_EQ(t.beeps(), 1);
  t.keys("C-x C-g");
  EXPECT_EQ(t.beeps(), 2);
}

// x and y replace b and c; z meets the line end, which is not overwritten, and is inserted.
TEST(CommandLoop, OverwriteModeReplacesThenInsertsAtLineEnd) {
  test::TestEditor t;
  t.load("a|bc\n");
  t.buffer()->flags |= BF_OVERWRITE;
  t.keys("x y z");
  EXPECT_EQ(t.state(), "axyz|\n");
}

TEST(CommandLoop, ReadOnlyBufferRefusesTyping) {
  test::TestEditor t;
  t.load("|abc\n");
  t.buffer()->flags |= BF_READONLY;
  t.keys("x");
  EXPECT_EQ(t.text(), "abc\n");
  EXPECT_EQ(t.last_message(), "Readonly buffer.");
  EXPECT_EQ(t.beeps(), 1);
}

TEST(CommandLoop, OverlongKeySequenceEnds) {
  // A prefix that leads to itself, bound by the user, must still end.
  test::TestEditor t;
  KeyMap* cx = t.editor().dispatch.maps.table[MAP_CX].map;
  map_lookup(cx, 'p');
  // A null command with a map makes the key a prefix, so each p leads back to the same map.
  ASSERT_EQ(map_bind(t.editor().dispatch.maps, cx, 'p', nullptr, cx), TRUE);
  std::string keys = "C-x";
  for (int i = 0; i < 40; ++i) keys += " p";
  keys += " a";
  t.keys(keys);
  EXPECT_EQ(t.text(), "");
  // rfind at position 0 tests how the message starts, which leaves the exact length limit open.
  EXPECT_EQ(t.last_message().rfind("No binding on key C-x p p", 0), 0u) << t.last_message();
}

TEST(CommandLoop, UnavailableCommandSaysSo) {
  test::TestEditor t;
  t.keys("M-x w o r d - w r a p - m o d e RET");  // not available here, by design
  EXPECT_EQ(t.last_message(), "This function not available.");
  EXPECT_EQ(t.beeps(), 1);
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

// The C-q C-j splits the line, so undo has to join lines again as well as remove characters.
TEST(CommandLoop, TypedTextCanBeUndone) {
  test::TestEditor t;
  t.load("x|\n");
  t.type("ab");
  t.keys("C-q C-j");
  t.type("c");
  EXPECT_EQ(t.state(), "xab\nc|\n");
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "xab\n|\n");
  t.keys("C-x u C-x u C-x u");
  EXPECT_EQ(t.text(), "x\n");
}

}  // namespace
}  // namespace quern
