/*
 * Checks the commands that insert, delete, kill, join and transpose text by running them in a test
 * editor and comparing the resulting buffer, kill ring, beeps and messages. Table cases give a
 * start state, the keys, the end state and, as an optional fourth value, the number of beeps; |
 * marks the point and ^ the mark. Other tests call a command function directly to see its status,
 * and where it prompts, the answer is queued before the call. Kill tests depend on what the same
 * editor ran before, because consecutive kills grow one ring entry.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "core/kill.h"
#include "core/line.h"
#include "display/display.h"
#include "dispatch/keys.h"
#include "edit/cases.h"
#include "edit/insdel.h"
#include "frontend/input_queue.h"

namespace quern {
namespace {

using test::KeysCase;
using test::run_cases;

using test::queue_keys;

TEST(Newlines, NewlineOpenLineAndIndent) {
  // C-j copies the indentation found before the point, so at column 0 of an indented line it
  // copies nothing, and a line of blanks alone gives none either. Blanks after the point go away
  // if nothing follows them, but stay in front of text. With tabs off, a leading tab is copied as
  // its width, eight spaces.
  run_cases({
      {"ab|cd\n", "RET", "ab\n|cd\n"},
      {"ab|cd\n", "C-u 2 RET", "ab\n\n|cd\n"},
      {"ab|cd\n", "C-u 2 C-o", "ab|\n\ncd\n"},
      {"ab|\n", "C-o", "ab|\n\n"},
      {"ab\n|", "C-o", "ab\n|\n"},
      {"  foo|\n", "C-j", "  foo\n  |\n"},
      {"  foo|   \n", "C-j", "  foo\n  |\n"},
      {"  foo|  x\n", "C-j", "  foo\n  |  x\n"},
      {"\tfoo|bar\n", "C-j", "\tfoo\n        |bar\n"},
      {"|  foo\n", "C-j", "\n|  foo\n"},
      {"   |\n", "C-j", "   \n|\n"},
  });
  // With use tabs on, indentation is tabs first, then spaces.
  run_cases({{"            ab|\n", "C-j", "            ab\n\t    |\n"}},
            [](test::TestEditor& t) { t.editor().edit.useTabs = true; });
}

TEST(Deleting, Characters) {
  // A line end counts as one character: C-u 3 C-d on "a|b\ncd" takes b, the newline and c. A
  // negative count turns the direction round, and at either end of the buffer the command beeps
  // and changes nothing.
  run_cases({
      {"a|bc\n", "C-d", "a|c\n"},
      {"ab|\ncd\n", "C-d", "ab|cd\n"},
      {"ab|\n", "C-d", "ab|\n", 1},
      {"a|bc\n", "DEL", "|bc\n"},
      {"ab\n|cd\n", "DEL", "ab|cd\n"},
      {"|ab\n", "DEL", "|ab\n", 1},
      {"ab|c\n", "M-- C-d", "a|c\n"},
      {"a|bc\n", "M-- DEL", "a|c\n"},
      {"a|b\ncd\n", "C-u 3 C-d", "a|d\n"},
      {"ab\nc|d\n", "C-u 3 DEL", "a|d\n"},
  });
}

TEST(Deleting, WithACountTheTextGoesToTheKillRing) {
  test::TestEditor t;
  t.load("abcd|e\n");
  t.keys("C-d");
  EXPECT_EQ(kill_length(), 0) << "a plain delete keeps nothing";
  t.load("abcd|ef\n");
  // The first DEL kills "cd"; the second follows directly, so its "ab" goes in front and the entry
  // reads "abcd".
  t.keys("C-u 2 DEL C-u 2 DEL");
  EXPECT_EQ(t.state(), "|ef\n");
  EXPECT_EQ(kill_text(), "abcd") << "backward deletes build the kill in reading order";
  // An explicit count of 1 is enough to make this a kill. It continues the run from the previous
  // keys call, and being a forward delete it adds "e" at the end.
  t.keys("C-u 1 C-d");
  EXPECT_EQ(kill_text(), "abcde");
  // Another command in between starts a new kill.
  test::TestEditor u;
  u.load("|abc\n");
  u.keys("C-u 1 C-d C-f C-u 1 C-d");
  EXPECT_EQ(u.state(), "b|\n");
  EXPECT_EQ(kill_text(), "c");
  // The two entries are "a" and "c", split by the C-f over b. The kill made in the first editor is
  // not among them.
  EXPECT_EQ(u.editor().kill.ring.size(), 2u);
}

TEST(Deleting, Blanks) {
  run_cases({
      {"a  |  b\n", "M-\\", "a|b\n"},
      {"a|b\n", "M-\\", "a|b\n"},
      {"a \t|\n", "M-\\", "a|\n"},
      {"a   |   b\n", "M-SPC", "a |b\n"},
      {"a|b\n", "M-SPC", "a |b\n"},
      {"x  |  y\n  z\n", "C-u 2 M-SPC", "x y\n |z\n"},
  });
}

TEST(Deleting, BlankLines) {
  // What remains depends on the point: from the first of three blank lines one is kept, from the
  // last of three all go, and a lone blank line between text goes too. A line holding just spaces
  // or tabs counts as blank. From a text line, the blank lines below it are removed; at the top of
  // the buffer one stays.
  run_cases({
      {"a\n|\nb\n", "C-x C-o", "a\n|b\n"},
      {"a\n|\n\n\nb\n", "C-x C-o", "a\n|\nb\n"},
      {"a\n\n \n|\t\nb\n", "C-x C-o", "a\n|b\n"},
      {"a|\n\n\nb\n", "C-x C-o", "a\n|b\n"},
      {"a|\nb\n", "C-x C-o", "a|\nb\n"},
      {"a|\n\n\n", "C-x C-o", "a|\n"},
      {"|\n\n\na\n", "C-x C-o", "\n|a\n"},
      {"\n|\n\na\n", "C-x C-o", "\n|a\n"},
  });
  // Undo gives the lines back and the point its place.
  run_cases({{"a\n|\n\n\nb\n", "C-x C-o C-x u", "a\n|\n\n\nb\n"}});
}

TEST(Deleting, Indentation) {
  // Joining leaves one space in place of the trailing blanks, the line end and the indentation. An
  // empty line above is different: just its line end goes, and the indentation stays. With a count
  // of 2, c joins b and the result joins a, which leaves the point at the last joint.
  run_cases({
      {"foo  \n   |bar\n", "M-^", "foo |bar\n"},
      {"foo\nb|ar\n", "M-^", "foo |bar\n"},
      {"\n   |bar\n", "M-^", "|   bar\n"},
      {"|foo\n", "M-^", "|foo\n"},
      {"a\nb\n|c\n", "C-u 2 M-^", "a |b c\n"},
  });
  // A single undo takes back both joins and returns the point to the end of c.
  run_cases({{"a\nb\nc|\n", "C-u 2 M-^ C-x u", "a\nb\nc|\n"}});
}

TEST(Killing, KillLine) {
  // A plain C-k takes the line end along when nothing but blanks is left before it. Zero kills
  // back to the line start, and -1 back to the start of the line above. A count larger than the
  // buffer stops at its end without a beep, and the last newline is not part of the kill.
  struct Case {
    const char* before;
    const char* keys;
    const char* after;
    const char* killed;
  } cases[] = {
      {"ab|cd\nef\n", "C-k", "ab|\nef\n", "cd"},
      {"ab|  \nef\n", "C-k", "ab|ef\n", "  \n"},
      {"ab|\nef\n", "C-k", "ab|ef\n", "\n"},
      {"ab|cd\nef\n", "C-k C-k", "ab|ef\n", "cd\n"},
      {"abc|def\n", "C-u 0 C-k", "|def\n", "abc"},
      {"a|b\ncd\nef\n", "C-u 2 C-k", "a|ef\n", "b\ncd\n"},
      {"ab\ncd|ef\n", "M-- C-k", "|ef\n", "ab\ncd"},
      {"ab\nc|d\nef\n", "M-k", "ab\n|ef\n", "cd\n"},
      {"a\n|b\nc\n", "C-u 5 C-k", "a\n|\n", "b\nc"},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.before);
    t.keys(c.keys);
    EXPECT_EQ(t.state(), c.after) << c.before << " [" << c.keys << "]";
    EXPECT_EQ(kill_text(), c.killed) << c.before << " [" << c.keys << "]";
    EXPECT_EQ(t.beeps(), 0) << c.before << " [" << c.keys << "]";
  }
}

TEST(Killing, TwoKillLinesMakeOneKill) {
  test::TestEditor t;
  t.load("|one\ntwo\nthree\n");
  // The four kills are "one", its newline, "two" and its newline, all gathered in one entry that
  // C-y puts back whole.
  t.keys("C-k C-k C-k C-k");
  EXPECT_EQ(t.editor().kill.ring.size(), 1u);
  t.keys("C-y");
  EXPECT_EQ(t.state(), "one\ntwo\n|three\n");
  // Anything in between starts a new kill.
  t.load("|one\ntwo\n");
  t.keys("C-k C-f C-k");
  // Loading new text keeps the ring: the entry from above plus "one" and "two" make three. C-f
  // steps over the line end between the last two.
  EXPECT_EQ(t.editor().kill.ring.size(), 3u);
  EXPECT_EQ(kill_text(), "two");
}

TEST(Killing, DeleteLineLeavesTheKillRingAlone) {
  test::TestEditor t;
  t.load("|keep\nab\n");
  // Puts a known entry in the ring first, so that a deletion reaching it would show as changed
  // text or as a second entry.
  t.keys("C-k");
  t.load("one\nt|wo\nthree\n");
  EXPECT_EQ(delete_line(0, 1), TRUE);
  EXPECT_EQ(t.state(), "one\n|three\n");
  EXPECT_EQ(kill_text(), "keep");
  EXPECT_EQ(t.editor().kill.ring.size(), 1u);
}

TEST(Killing, ReadOnlyBufferRefuses) {
  test::TestEditor t;
  t.load("ab|cd\n");
  t.buffer()->flags |= BF_READONLY;
  // The commands run one after another on the same buffer, so the text is compared after each one
  // to name the key that changed it.
  for (const char* keys : {"C-k", "C-d", "DEL", "RET", "C-t", "M-^", "C-x C-o", "M-SPC"}) {
    t.keys(keys);
    EXPECT_EQ(t.text(), "abcd\n") << keys;
    EXPECT_EQ(t.last_message(), "Readonly buffer.") << keys;
  }
  EXPECT_TRUE(t.editor().kill.ring.empty()) << "a refused kill starts no kill";
}

TEST(Transposing, Characters) {
  // Inside a line, C-t swaps the characters around the point and steps past them; at the line end
  // it swaps the last two. It beeps if there is no pair to swap.
  run_cases({
      {"|abc\n", "C-t", "|abc\n", 1},
      {"ab|\n", "C-t", "ba|\n"},
      {"a|bc\n", "C-t", "ba|c\n"},
      {"abc|d\n", "C-t", "abdc|\n"},
      {"a|\n", "C-t", "a|\n", 1},
  });
  // tolby_twiddle swaps the two characters before the point and then moves one to the right if the
  // line goes on: "ab|c" becomes "bac|". With fewer than two characters before the point it
  // returns FALSE.
  struct Case {
    const char* before;
    int status;
    const char* after;
  } twiddles[] = {
      {"ab|c\n", TRUE, "bac|\n"},
      {"abc|\n", TRUE, "acb|\n"},
      {"a|bc\n", FALSE, "a|bc\n"},
      {"|abc\n", FALSE, "|abc\n"},
  };
  for (const auto& c : twiddles) {
    test::TestEditor t;
    t.load(c.before);
    EXPECT_EQ(tolby_twiddle(0, 1), c.status) << c.before;
    EXPECT_EQ(t.state(), c.after) << c.before;
    // The flag has to be off after the call, whether the swap was made or refused.
    EXPECT_FALSE(t.editor().edit.tolbyTwiddle);
  }
}

TEST(Inserting, DateAndTimeTexts) {
  // The text starts with two spaces. The 12-hour form writes hour 0 as 12am and 12 as 12pm and
  // does not pad the hour, so 9:07 stays short where the 24-hour form gives 09:07.
  struct Case {
    int hour, minute;
    bool h24;
    const char* text;
  } times[] = {
      {0, 5, false, "  12:05am"}, {9, 7, true, "  09:07"}, {9, 7, false, "  9:07am"},
      {12, 0, false, "  12:00pm"}, {13, 30, false, "  1:30pm"}, {23, 59, true, "  23:59"},
      {11, 59, false, "  11:59am"}, {10, 0, true, "  10:00"},
  };
  for (const auto& c : times) {
    std::tm tm{};
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    EXPECT_EQ(time_text(tm, c.h24), c.text) << c.hour << ":" << c.minute;
  }
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
  tm.tm_year = 124;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  EXPECT_EQ(date_text(tm), "March 5, 2024");
  tm.tm_mon = 11;
  tm.tm_mday = 31;
  EXPECT_EQ(date_text(tm), "December 31, 2024");
}

TEST(Inserting, DateGoesInAtThePoint) {
  test::TestEditor t;
  t.load("<|>\n");
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  EXPECT_EQ(insert_date(0, 1), TRUE);
  EXPECT_EQ(t.state(), "<" + date_text(tm) + "|>\n");
}

TEST(Inserting, StringsAsTyped) {
  // The count repeats the whole text. In overwrite mode letters replace what they cover but do not
  // swallow the line end: over "e", X replaces it and YZ extends the line. A newline in the text
  // replaces nothing, so "X\nY" uses up just c and d.
  struct Case {
    const char* before;
    const char* text;
    int n;
    bool overwrite;
    const char* after;
  } cases[] = {
      {"ab|cd\n", "XY", 1, false, "abXY|cd\n"},
      {"ab|cd\n", "X\nY", 2, false, "abX\nYX\nY|cd\n"},
      {"ab|cdef\n", "XYZ", 1, true, "abXYZ|f\n"},
      {"abcd|e\n", "XYZ", 1, true, "abcdXYZ|\n"},
      {"ab|cd\nef\n", "X\nY", 1, true, "abX\nY|\nef\n"},
      {"|", "hi", 1, false, "hi|\n"},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.before);
    if (c.overwrite) t.buffer()->flags |= BF_OVERWRITE;
    EXPECT_EQ(insert_string(c.text, c.n), TRUE) << c.before;
    EXPECT_EQ(t.state(), c.after) << c.before;
    EXPECT_TRUE(t.buffer()->flags & BF_CHANGED);
  }
}

TEST(Inserting, InsertCharsAsksForTheText) {
  test::TestEditor t;
  t.load("a|b\n");
  queue_keys("x y RET");
  EXPECT_EQ(insert_chars(FF_UNIV, 3), TRUE);
  EXPECT_EQ(t.state(), "axyxyxy|b\n");
  queue_keys("RET");
  EXPECT_EQ(insert_chars(0, 1), FALSE);
  queue_keys("z C-g");
  EXPECT_EQ(insert_chars(0, 1), ABORT);
  // Neither the empty answer nor the aborted one changed the text, although z had been typed
  // before C-g.
  EXPECT_EQ(t.state(), "axyxyxy|b\n");
}

TEST(Inserting, FileNameIsTheDirectoryAndTheBufferName) {
  test::TestEditor t;
  t.load("|");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string dir = cwd;
  // A working directory of "/" already ends in a slash; other paths need one before the buffer
  // name.
  if (dir.back() != '/') dir += '/';
  EXPECT_EQ(insert_filename(0, 1), TRUE);
  EXPECT_EQ(t.text(), dir + "*scratch*\n");
}

TEST(PendingDelete, TypingAndDeletingReplaceTheSelection) {
  // Replacing needs both the setting and a started selection, which runs between ^ and the point.
  auto select = [](test::TestEditor& t) {
    t.editor().text.pendingDelete = true;
    selection_start(SELECT_KEYBOARD);
  };
  // When a selection is deleted the count has no further effect: C-u 2 DEL takes just the selected
  // c. The selection may also span a line end.
  run_cases({
      {"a^bc|d\n", "x", "a^x|d\n"},
      {"a|bc^d\n", "RET", "a\n|^d\n"},
      {"a^b\nc|d\n", "DEL", "a|^d\n"},
      {"ab|c^d\n", "C-u 2 DEL", "ab|^d\n"},
  }, select);
  // Without a selection, or with the setting off, nothing extra goes.
  run_cases({{"a^bc|d\n", "DEL", "a^b|d\n"}}, [](test::TestEditor& t) { t.editor().text.pendingDelete = true; });
  run_cases({{"a^bc|d\n", "DEL", "a^b|d\n"}}, [](test::TestEditor&) { selection_start(SELECT_KEYBOARD); });
}

TEST(PendingDelete, Switch) {
  test::TestEditor t;
  std::string asked;
  t.fe().onIdle = [&] {
    asked = t.echo();
    queue_key('\r');
  };
  // No RET is queued, so the command runs out of keys and the idle hook can read the prompt before
  // it sends the RET itself.
  queue_keys("1");
  EXPECT_EQ(set_pending_delete(0, 1), TRUE);
  // The hook must go before the next prompt, or it would overwrite the captured text and could
  // queue further returns.
  t.fe().onIdle = nullptr;
  EXPECT_EQ(asked, "'Pending Delete 'is disabled. (1 to enable, 0 to disable): 1");
  EXPECT_TRUE(t.editor().text.pendingDelete);
  EXPECT_EQ(t.last_message(), "'Pending Delete 'is enabled.");
  queue_keys("RET");
  EXPECT_EQ(set_pending_delete(0, 1), FALSE);
  EXPECT_TRUE(t.editor().text.pendingDelete);
  // An answer of n switches the setting off as 0 would, unlike the empty answer above, which
  // leaves it alone.
  queue_keys("n RET");
  EXPECT_EQ(set_pending_delete(0, 1), TRUE);
  EXPECT_FALSE(t.editor().text.pendingDelete);
  EXPECT_EQ(t.last_message(), "'Pending Delete 'is disabled.");
}

}  // namespace
}  // namespace quern
