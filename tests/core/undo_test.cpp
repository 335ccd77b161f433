/*
 * Checks what undo gives back by loading a text with the point marked in it, sending keys, sending
 * C-x u and comparing text, point, flags and the number of records held. Most edits go through the
 * key loop; a few tests call the editing or undo functions directly. A step can hold several
 * records, so record counts and step counts are kept apart. The later tests set a small threshold
 * to force pruning, and the last one makes random edits and walks back through all the states they
 * left.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/line.h"
#include "core/undo.h"
#include "dispatch/keys.h"
#include "edit/insdel.h"
#include "frontend/input_queue.h"
#include "edit/cases.h"
#include "support/harness.h"

namespace quern {
namespace {

// Lines count from 1, and the walk has no check for the end of the list, so the caller must keep n
// in range. The random test passes up to the line count plus one on purpose, to step from the last
// line on to the header line.
Line* nth_line(Buffer* bp, int n) {
  Line* lp = bp->headerLine->next;
  while (--n > 0) lp = lp->next;
  return lp;
}

using test::queue_keys;

// What a successful save does to the buffer, as the file code will do it.
void simulate_save(test::TestEditor& t) {
  // Both flags are cleared before the undo code is told, so at the time of the call the buffer
  // already looks saved.
  t.buffer()->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_EDITED));
  undo_mark_saved(t.buffer());
}

TEST(Undo, ThreeLineKillComesBackWithItsTouchedMarks) {
  test::TestEditor t;
  t.load("zero\n|one\ntwo\nthree\nfour\n");
  nth_line(t.buffer(), 3)->flags |= LINE_TOUCHED;  // "two" was edited before
  t.keys("C-u 3 C-k");
  ASSERT_EQ(t.state(), "zero\n|four\n");
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "zero\n|one\ntwo\nthree\nfour\n");
  const char* names[] = {"zero", "one", "two", "three", "four"};
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ((nth_line(t.buffer(), i)->flags & LINE_TOUCHED) != 0, i == 3) << names[i - 1];
  EXPECT_FALSE(t.buffer()->flags & BF_CHANGED);
}

// In these texts '|' is the point and '^' the mark. The first case removes the region between them
// and expects both back where they were.
TEST(Undo, PointAndMarkReturn) {
  test::TestEditor t;
  t.load("a^bc\nde|f\n", '|', '^');
  t.keys("C-w C-x u");
  EXPECT_EQ(t.state('|', '^'), "a^bc\nde|f\n");
  t.load("ab\nc|d\n", '|', '^');
  // Two characters back from the point are "c" and the line end before it, so the deleted text
  // began after "ab". That is where the point lands, not at its old place behind "c".
  t.keys("C-u 2 DEL C-x u");
  EXPECT_EQ(t.state('|', '^'), "ab|\ncd\n") << "the point returns to where the deleted text began";
}

// Each C-d makes a step of its own. With an argument of 2, undo takes back two of the three, from
// "def" to "bcdef"; the one after that restores the "a", and a fourth finds nothing and beeps.
TEST(Undo, StepsAndCounts) {
  test::TestEditor t;
  t.load("|abcdef\n");
  t.keys("C-d C-d C-d");
  EXPECT_EQ(t.text(), "def\n");
  EXPECT_EQ(undo_record_count(t.buffer()), 3);
  t.keys("C-u 2 C-x u");
  EXPECT_EQ(t.text(), "bcdef\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "abcdef\n");
  t.keys("C-x u");
  EXPECT_EQ(t.last_message(), "Undo stack is empty.");
  EXPECT_EQ(t.beeps(), 1);
  // A delete that deletes nothing leaves nothing to undo.
  t.load("ab|\n");
  t.keys("C-d");
  EXPECT_EQ(undo_record_count(t.buffer()), 0);
}

// One command changes the spaces on both sides of the point and leaves two records. The count goes
// from 2 to 0 with a single C-x u, which shows that undo works in steps and not in records.
TEST(Undo, GroupedRecordsGoInOneStep) {
  test::TestEditor t;
  t.load("a  |  b\n c  \n");
  t.keys("C-u 2 M-SPC");
  ASSERT_EQ(t.text(), "a b\n c  \n");
  EXPECT_EQ(undo_record_count(t.buffer()), 2);
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "a  |  b\n c  \n");
  EXPECT_EQ(undo_record_count(t.buffer()), 0);
}

// The flag must tell whether the text differs from the last save, not whether anything is left to
// undo. In "sesu" the undo goes back behind the second save, so the buffer counts as changed; in
// "seeuu" two undos meet the saved text again and it does not. In "sesuu" the last undo has no
// record left and must leave the flag set.
TEST(Undo, ChangedFlagAcrossSaves) {
  struct Case {
    const char* script;  // s = save, e = edit, u = undo
    bool changed;
  } cases[] = {
      {"eu", false},  {"seu", false}, {"sesu", true}, {"esu", true},
      {"seeu", true}, {"seeuu", false}, {"sesuu", true},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    // Saving drops the history by default, and then the u steps that follow an s would have
    // nothing to take back.
    t.editor().undo.flushOnSave = false;
    t.load("|abcdef\n");
    for (const char* p = c.script; *p; ++p) {
      if (*p == 's') simulate_save(t);
      if (*p == 'e') t.keys("C-d");
      if (*p == 'u') t.keys("C-x u");
    }
    EXPECT_EQ((t.buffer()->flags & BF_CHANGED) != 0, c.changed) << c.script;
  }
}

// The three other flags are set after the record was made. An undo that put back whole flag bytes
// from the time of the edit would wipe them out.
TEST(Undo, OnlyTheChangedAndEditedFlagsComeBack) {
  test::TestEditor t;
  t.load("|abc\n");
  t.keys("C-d");
  t.buffer()->flags |= BF_OVERWRITE;
  t.buffer()->stateFlags |= BF_CRLF;
  t.buffer()->lockFlags |= LOCK_NOAUTOSAVE;
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "abc\n");
  EXPECT_EQ(t.buffer()->flags & (BF_CHANGED | BF_EDITED), 0);
  EXPECT_TRUE(t.buffer()->flags & BF_OVERWRITE);
  EXPECT_TRUE(t.buffer()->stateFlags & BF_CRLF);
  EXPECT_TRUE(t.buffer()->lockFlags & LOCK_NOAUTOSAVE);
}

// The first half runs with the default, where a save empties the history. After the toggle the
// same keys leave a record that outlives the save, so the undo turns "c" back into "bc".
TEST(Undo, SavingFlushesTheHistoryWhenAsked) {
  test::TestEditor t;
  t.load("|abc\n");
  t.keys("C-d");
  simulate_save(t);
  t.keys("C-x u");
  EXPECT_EQ(t.last_message(), "Undo stack is empty.");
  EXPECT_EQ(toggle_flush_undo(0, 1), TRUE);
  EXPECT_EQ(t.last_message(), "Flush undo on save disabled.");
  t.keys("C-d");
  simulate_save(t);
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "bc\n");
}

TEST(Undo, Threshold) {
  test::TestEditor t;
  EXPECT_EQ(undo_high_threshold(FF_ARG, 3), TRUE);
  EXPECT_EQ(t.last_message(), "Undo threshold is 3");
  // Pruning starts at 3 + 10 records. The walk stops at the record with
  // three complete steps before it and keeps that one's step too: four
  // are left, and the edit that pruned adds a fifth.
  t.load("|abcdefghijklmnopqrstuvwxyz\n");
  // Thirteen edits fill the history up to the pruning point; the fourteenth prunes it to four
  // records and then adds its own.
  for (int i = 0; i < 14; ++i) t.keys("C-d");
  EXPECT_EQ(undo_record_count(t.buffer()), 5);
  // The fourteen deletions took a to n. Five undos return n, m, l, k and j, so the text starts at
  // j.
  t.keys("C-x u C-x u C-x u C-x u C-x u");
  EXPECT_EQ(t.text(), "jklmnopqrstuvwxyz\n");
  EXPECT_EQ(t.beeps(), 0);
  t.keys("C-x u");
  EXPECT_EQ(t.last_message(), "Undo stack is empty.");

  // Zero as an argument is refused and the old value stays, whereas zero typed at the question
  // further down switches undo off.
  EXPECT_EQ(undo_high_threshold(FF_ARG, 0), FALSE);
  EXPECT_EQ(t.editor().undo.threshold, 3);
  int beeps = t.beeps();
  // The answers are queued before the call because the function reads them while it runs. The
  // first number is too large, so the 5 answers the repeated question.
  queue_keys("1 0 0 0 0 0 0 RET 5 RET");
  EXPECT_EQ(undo_high_threshold(0, 1), TRUE);
  EXPECT_EQ(t.editor().undo.threshold, 5);
  EXPECT_EQ(t.beeps(), beeps + 1) << "an answer out of range beeps and asks again";
  t.keys("C-d");
  EXPECT_EQ(undo_record_count(t.buffer()), 1);
  // Switching undo off also drops the record already held, and the C-d that follows leaves none.
  queue_keys("0 RET");
  EXPECT_EQ(undo_high_threshold(0, 1), TRUE);
  EXPECT_EQ(t.last_message(), "UNDO is disabled!");
  EXPECT_EQ(undo_record_count(t.buffer()), 0);
  t.keys("C-d C-x u");
  EXPECT_EQ(t.last_message(), "Undo stack is empty.");
}

TEST(Undo, ThresholdQuestionExplainsItself) {
  test::TestEditor t;
  queue_keys("4 0 RET");
  EXPECT_EQ(undo_high_threshold(0, 1), TRUE);
  EXPECT_EQ(t.editor().undo.threshold, 40);
  Buffer* info = buffer_find("*info*", false);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(line_count(info), 9);
  // The string is built from the line's pointer and its used length, so no terminator is needed
  // after the text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info->headerLine->next->text()),
                        static_cast<size_t>(info->headerLine->next->used)),
            "Undo Threshold");
  bool shown = false;
  for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next) shown |= wp->buffer == info;
  EXPECT_TRUE(shown);
  // The evaluator asks without it.
  test::TestEditor u;
  // The first editor is still alive and has its *info* buffer, yet the search below must find
  // none: the calls now work on the editor built last.
  queue_keys("7 RET");
  EXPECT_EQ(undo_high_threshold(FF_EVAL, 1), TRUE);
  EXPECT_EQ(buffer_find("*info*", false), nullptr);
}

TEST(Undo, ByteBudgetKeepsTheNewestStep) {
  test::TestEditor t;
  undo_high_threshold(FF_ARG, 2);  // 2,560 bytes
  t.load("ab|cd\n" + std::string(10000, 'x') + "\nend\n");
  // The keys delete "c", kill the 10,000 x's and delete the "e" of "end". Before the third edit is
  // recorded, the big record alone is over the budget; being the newest it stays, and the older
  // one goes.
  t.keys("C-d C-n C-a C-k C-n C-d");
  EXPECT_EQ(undo_record_count(t.buffer()), 2) << "the first edit went for the big one";
  t.keys("C-x u C-x u");
  // Comparing inside EXPECT_TRUE keeps a failure from printing ten thousand characters twice.
  EXPECT_TRUE(t.text() == "abd\n" + std::string(10000, 'x') + "\nend\n");
}

// Pruning by bytes keeps the step of the record at which the sizes summed
// from the newest reach the budget, and frees only what is older. Each
// row: text, keys, records left after the last edit (which pruned first,
// then pushed). T = 2: a budget of 2,560 bytes.
TEST(Undo, PruningKeepsTheStepThatReachesTheByteBudget) {
  struct Case {
    int threshold;
    std::string text;
    const char* keys;
    int64_t records;
  } cases[] = {
      // The older 2,000-byte record is where the sum reaches the budget, so
      // it stays.
      {2, "|" + std::string(2000, 'x') + "\n" + std::string(2000, 'y') + "\nend\n", "C-d C-n C-d C-n C-d", 3},
      // ...and one older than it goes.
      {2, "|ab\n" + std::string(2000, 'x') + "\n" + std::string(2000, 'y') + "\nend\n",
       "C-d C-n C-d C-n C-d C-n C-d", 3},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    undo_high_threshold(FF_ARG, c.threshold);
    t.load(c.text);
    t.keys(c.keys);
    // In the first row the last edit sums 2,000 bytes for the y line, then 4,000 with the x line,
    // which passes 2,560, so both stay and the new record makes three. In the second row the
    // record of "ab" lies behind that point and is freed, which gives three again.
    EXPECT_EQ(undo_record_count(t.buffer()), c.records) << c.threshold << " " << c.keys;
  }
}

// The budget is reached inside a step of two grouped records: the whole
// step stays, and only the record older than it goes.
TEST(Undo, PruningKeepsAWholeGroupedStep) {
  test::TestEditor t;
  undo_high_threshold(FF_ARG, 2);
  t.load("|o\n" + std::string(2000, 'g') + "\n" + std::string(1000, 'h') + "\n" + std::string(2000, 'n') + "\nend\n");
  t.keys("C-d C-n");
  {
    // The group ends at the closing brace, so the two records made inside it form one step and the
    // keys after the block start new ones.
    UndoGroup group;
    ASSERT_TRUE(undo_begin());  // 2,000 bytes
    t.window()->dotLine = t.window()->dotLine->next;
    ASSERT_TRUE(undo_begin());  // 1,000 bytes
  }
  t.keys("C-n C-d C-n C-d");  // 2,000 bytes, then the pruning edit
  // From the newest, 2,000 bytes for the n line and 1,000 for the h line pass 2,560 at the later
  // record of the group. The g record belongs to the same step and stays, the "o" record goes, and
  // the last edit adds the fourth.
  EXPECT_EQ(undo_record_count(t.buffer()), 4);
}

TEST(Undo, RefusedWhileAMacroIsDefined) {
  test::TestEditor t;
  t.load("|abc\n");
  t.keys("C-d");
  t.editor().dispatch.macroDefining = true;
  EXPECT_EQ(undo(0, 1), FALSE);
  EXPECT_EQ(t.last_message(), "Not inside macro definition.");
  EXPECT_EQ(t.text(), "bc\n");
}

// With UNDO_DROP the newest record is thrown away and the text is left alone, so "c" stays while
// the count falls from 2 to 1.
TEST(Undo, DropFlagForgetsTheNewestRecord) {
  test::TestEditor t;
  t.load("|abc\n");
  t.keys("C-d C-d");
  EXPECT_EQ(undo(UNDO_DROP, 1), TRUE);
  EXPECT_EQ(t.text(), "c\n");
  EXPECT_EQ(undo_record_count(t.buffer()), 1);
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "abc\n") << "the older record holds the line as it was before both";
}

TEST(Undo, HistoryCanBeDropped) {
  test::TestEditor t;
  t.load("|abc\n");
  t.keys("C-d");
  undo_discard(t.buffer(), true);
  EXPECT_EQ(t.last_message(), "Resource Error! Undo stack reset for buffer '*scratch*'.");
  t.keys("C-d");
  queue_keys("n");
  // Answering n keeps the record and still returns TRUE, so the return value does not tell whether
  // the history was dropped.
  EXPECT_EQ(buffer_flush_undo(0, 1), TRUE);
  EXPECT_EQ(undo_record_count(t.buffer()), 1);
  queue_keys("y");
  EXPECT_EQ(buffer_flush_undo(0, 1), TRUE);
  EXPECT_EQ(undo_record_count(t.buffer()), 0);
}

TEST(Undo, TemporaryBuffersKeepNoHistory) {
  test::TestEditor t;
  t.load("|abc\n");
  // The flag is set after the text is loaded, so it has to take effect at the time of the edit.
  t.buffer()->flags |= BF_TEMPORARY;
  t.keys("C-d");
  EXPECT_EQ(undo_record_count(t.buffer()), 0);
}

// The length counts back from the point, and a line end counts as one character: in "ab\nc|d" a
// length of 3 covers "b", the line end and "c". The rows make the number of lines shrink, stay the
// same or grow, and undo must restore text and point in each.
TEST(Undo, ReplacementsOverLineEnds) {
  struct Case {
    const char* before;  // point just after the match
    int len;
    const char* replacement;
    const char* after;
  } cases[] = {
      {"ab\nc|d\n", 3, "X\nY", "aX\nY|d\n"},
      {"ab\nc|d\n", 3, "XYZ", "aXYZ|d\n"},
      {"abc|d\n", 2, "1\n2", "a1\n2|d\n"},
      {"ab\nc|d\n", 3, "1\n2\n3\n4", "a1\n2\n3\n4|d\n"},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.before);
    ASSERT_EQ(line_replace(c.len, c.replacement, REPLACE_KEEP_CASE), TRUE) << c.before;
    EXPECT_EQ(t.state(), c.after) << c.before;
    t.keys("C-x u");
    EXPECT_EQ(t.state(), c.before) << c.before << " -> " << c.replacement;
  }
}

// The rows cover the middle of a line, an empty buffer, the place after the last line end and an
// insertion made only of line ends.
TEST(Undo, InsertedTextComesOut) {
  struct Case {
    const char* before;
    const char* text;
  } cases[] = {{"ab|cd\n", "X\nY"}, {"|", "one\ntwo\n"}, {"ab\n|", "x"}, {"ab|\n", "\n\n"}};
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.before);
    ASSERT_EQ(insert_string(c.text, 1), TRUE);
    t.keys("C-x u");
    EXPECT_EQ(t.state(), c.before) << c.before << " + " << c.text;
  }
}

TEST(Undo, RandomEditsAreUndoneOneByOne) {
  // Random commands at random places; then undo walks back through every
  // state in turn.
  const char* commands[] = {"C-d",     "DEL",       "C-k",   "C-u 2 C-k", "M-- C-k", "RET",   "C-o",
                            "C-y",     "M-^",       "C-x C-o", "M-SPC",   "C-t",     "C-u 3 C-d", "C-u 4 DEL",
                            "M-k",     "C-j",       "M-\\",  "C-n",       "INSERT"};
  test::TestEditor t;
  // High enough that nothing is pruned, since the walk back needs the record of each change.
  t.editor().undo.threshold = 100000;
  std::string text;
  for (int i = 0; i < 12; ++i) text += (i % 3 == 0 ? "" : "  word ") + std::to_string(i * 37) + (i % 4 ? "\t x" : "") + "\n";
  t.load("|" + text);
  // A fixed seed gives the same sequence of draws in each run, so a failing step can be
  // reproduced.
  std::mt19937 rng(5);
  std::vector<std::string> history;
  for (int step = 0; step < 400; ++step) {
    Buffer* bp = t.buffer();
    int64_t count = line_count(bp);
    // The number drawn runs from 1 to count + 1, and the last of these is the header line, the
    // place after the last line. An empty buffer has only that place.
    Line* lp = count > 0 ? nth_line(bp, static_cast<int>(rng() % (count + 1)) + 1) : bp->headerLine;
    // Half of the picks of the last line are moved to the header line as well, so that edits at
    // the very end come up more often.
    if (count > 0 && lp == nth_line(bp, static_cast<int>(count)) && rng() % 2) lp = bp->headerLine;
    t.window()->dotLine = lp;
    // used + 1 lets the point also stand behind the last character of the line.
    t.window()->dotOffset = static_cast<int32_t>(rng() % (lp->used + 1));
    std::string before = t.text();
    const UndoRecord* top = undo_top(bp);
    // Zero stands for an empty history. A new serial on top shows that the command left a record,
    // however many records its step holds.
    int64_t serial = top ? top->serial : 0;
    const char* cmd = commands[rng() % std::size(commands)];
    if (std::string(cmd) == "INSERT") {
      static const char* texts[] = {"x", "ab\ncd", "\n", "q\n\nr\n"};
      // insert_string is called without the command loop here, so what the last key command left
      // in these flags is cleared by hand.
      t.editor().dispatch.lastFlags = 0;
      insert_string(texts[rng() % 4], 1 + static_cast<int>(rng() % 2));
    } else {
      t.keys(cmd);
    }
    top = undo_top(bp);
    // Each command with a new record adds one entry, matching one undo later. A command without a
    // record, such as a cursor movement, must have left the text as it was.
    if (top && top->serial != serial) history.push_back(before);
    else ASSERT_EQ(t.text(), before) << "a change without a record: " << cmd << " at step " << step;
  }
  // Guards against a run in which most commands did nothing and the walk back would prove little.
  ASSERT_GT(history.size(), 200u);
  // Newest first; the test of i comes before the decrement, so the unsigned index stops after
  // entry 0.
  for (size_t i = history.size(); i-- > 0;) {
    t.keys("C-x u");
    ASSERT_EQ(t.text(), history[i]) << "undo number " << history.size() - i;
  }
  EXPECT_EQ(undo_record_count(t.buffer()), 0);
}

}  // namespace
}  // namespace quern
