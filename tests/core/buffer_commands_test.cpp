// Switching, killing, stepping through, burying and inserting buffers.
#include <gtest/gtest.h>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/editor.h"
#include "core/registers.h"
#include "display/window.h"
#include "startup/eval.h"
#include "core/buffer_support.h"
#include "edit/cases.h"
#include "files/file_support.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::buffer_lines;
using test::buffer_names;
using test::make_buffer;
using test::run_prompt;
using test::TestEditor;

int count_windows(TestEditor& t) {
  int n = 0;
  for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next) ++n;
  return n;
}

TEST(SwitchToBuffer, NewNameMakesAnEmptyBufferAndAnEmptyAnswerGoesBack) {
  TestEditor t;
  t.load("scratch t|ext\n");
  // Nothing else to go to: no default is offered.
  EXPECT_EQ(run_prompt(t, "C-x b", "n o t e s RET"), "Switch to buffer:");
  EXPECT_EQ(t.buffer()->name, "notes");
  EXPECT_EQ(t.text(), "");
  EXPECT_EQ(t.window()->buffer, t.buffer());
  EXPECT_EQ(t.editor().dispatch.thisFlags & CF_SWITCH, CF_SWITCH);

  EXPECT_EQ(run_prompt(t, "C-x b", "RET"), "Switch to buffer: (default *scratch*)");
  EXPECT_EQ(t.buffer()->name, "*scratch*");
  EXPECT_EQ(t.state(), "scratch t|ext\n");
  EXPECT_EQ(run_prompt(t, "C-x b", "RET"), "Switch to buffer: (default notes)");
  EXPECT_EQ(t.buffer()->name, "notes");

  // C-g leaves everything as it was.
  int beeps = t.beeps();
  t.keys("C-x b C-g");
  EXPECT_EQ(t.buffer()->name, "notes");
  EXPECT_EQ(t.beeps(), beeps + 1);
  EXPECT_EQ(t.last_message(), "Quit.");
}

TEST(SwitchToBuffer, CompletesNamesWithBlanks) {
  TestEditor t;
  make_buffer("my notes", {"kept"});
  make_buffer("my", {"short"});
  // SPC completes a word at a time; TAB the rest of the one name left.
  t.keys("C-x b m y SPC SPC TAB RET");
  EXPECT_EQ(t.buffer()->name, "my notes");
  EXPECT_EQ(t.text(), "kept\n");
  t.keys("C-x b m y RET");
  EXPECT_EQ(t.buffer()->name, "my");
}

TEST(SwitchToBuffer, AnswersFromTheEvaluatorAndFromMacros) {
  TestEditor t;
  EXPECT_EQ(eval_line("(switch-to-buffer \"my notes\")"), TRUE);
  EXPECT_EQ(t.buffer()->name, "my notes");
  EXPECT_EQ(eval_line("(switch-to-buffer)"), TRUE);
  EXPECT_EQ(t.buffer()->name, "*scratch*");
  EXPECT_EQ(eval_line("(kill-buffer \"my notes\")"), TRUE);
  EXPECT_EQ(buffer_find("my notes", false), nullptr);

  // A macro replays the name typed while it was defined.
  t.keys("C-x ( C-x b o t h e r RET C-x ) C-x b RET");
  ASSERT_EQ(t.buffer()->name, "*scratch*");
  t.keys("C-x e");
  EXPECT_EQ(t.buffer()->name, "other");
}

// Buffers whose files are read when first shown (delay-file-read).
TEST(SwitchToBuffer, ADeferredFileIsReadWhenShown) {
  test::ScratchDir dir;
  struct Case {
    const char* keys;
    const char* typed;
  } cases[] = {
      {"C-x b", "later\r"},
      {"C-x 4 b", "later\r"},
      {"M-n", ""},
      {"C-x C-b C-n C-n", "f"},
      {"C-x k", "\r"},
  };
  for (const Case& c : cases) {
    TestEditor t;
    test::put_file(dir / "later.txt", "read late\n");
    Buffer* bp = make_buffer("later");
    bp->fileName = dir / "later.txt";
    bp->stateFlags |= BF_DEFERRED;
    // What a kill of *scratch* puts in its place.
    t.buffer()->altBuffer = bp;
    t.queue(c.keys);
    t.type(c.typed);
    EXPECT_EQ(t.buffer(), bp) << c.keys;
    EXPECT_EQ(buffer_lines(bp), (std::vector<std::string>{"read late", ""})) << c.keys;
    EXPECT_FALSE(bp->stateFlags & BF_DEFERRED) << c.keys;
  }
}

TEST(SwitchToBuffer, OtherWindowSplitsTheOnlyWindowAndMovesThere) {
  TestEditor t;
  t.load("scratch\n");
  make_buffer("notes", {"n"});
  EXPECT_EQ(run_prompt(t, "C-x 4 b", "n o t e s RET"), "Switch to buffer in other window: (default notes)");
  EXPECT_EQ(count_windows(t), 2);
  EXPECT_EQ(t.buffer()->name, "notes");
  Buffer* scratch = buffer_find("*scratch*", false);
  EXPECT_EQ(scratch->windowCount, 1);
  // The buffer shown elsewhere already: its window is taken, nothing splits.
  t.keys("C-x o");
  t.keys("C-x 4 b n o t e s RET");
  EXPECT_EQ(count_windows(t), 2);
  EXPECT_EQ(t.buffer()->name, "notes");
  test::expect_consistent(t, "other window");
}

TEST(KillBuffer, TheOnlyScratchIsRefused) {
  TestEditor t;
  t.load("some text\n");
  t.keys("C-x k RET");
  EXPECT_EQ(t.last_message(), "Can't delete buffer.");
  EXPECT_EQ(t.beeps(), 1);
  EXPECT_EQ(buffer_names(t), std::vector<std::string>{"*scratch*"});
  EXPECT_EQ(t.buffer()->name, "*scratch*");
  test::expect_consistent(t, "only scratch");
}

TEST(KillBuffer, ScratchComesBackWhenTheLastOtherBufferGoes) {
  TestEditor t;
  t.keys("C-x b n o t e s RET");
  t.keys("C-x k * s c r a t c h * RET");
  EXPECT_EQ(buffer_names(t), std::vector<std::string>{"notes"});
  t.keys("C-x k RET");
  EXPECT_EQ(buffer_names(t), std::vector<std::string>{"*scratch*"});
  EXPECT_EQ(t.buffer()->name, "*scratch*");
  // Its own name is its default now: switching offers nothing that is gone.
  EXPECT_EQ(t.buffer()->altBuffer, t.buffer());
  EXPECT_EQ(run_prompt(t, "C-x b", "C-g"), "Switch to buffer:");
  test::expect_consistent(t, "scratch again");
}

TEST(KillBuffer, AChangedBufferIsKilledOnlyAfterYes) {
  TestEditor t;
  t.keys("C-x b n o t e s RET");
  t.type("draft");
  EXPECT_EQ(run_prompt(t, "C-x k", "RET n"), "Kill buffer: (default notes)");
  EXPECT_EQ(t.last_message(), "Buffer modified; kill anyway? (y or n) ");
  EXPECT_EQ(t.buffer()->name, "notes");
  EXPECT_EQ(t.text(), "draft\n");
  EXPECT_EQ(t.beeps(), 0);

  t.keys("C-x k RET y");
  EXPECT_EQ(buffer_find("notes", false), nullptr);
  EXPECT_EQ(t.buffer()->name, "*scratch*");
  EXPECT_EQ(t.editor().dispatch.thisFlags & CF_BUFLIST, CF_BUFLIST);
  test::expect_consistent(t, "after yes");
}

TEST(KillBuffer, UnknownNameFails) {
  TestEditor t;
  t.keys("C-x k n o n e RET");
  EXPECT_EQ(t.last_message(), "No such buffer.");
  EXPECT_EQ(t.beeps(), 1);
}

TEST(KillBuffer, FromTheMenuAsksFirst) {
  TestEditor t;
  t.keys("C-x b n o t e s RET");
  t.fe().boxAnswers = {MB_NO};
  EXPECT_EQ(test::run_command(t, kill_buffer, FF_MENU), ABORT);
  EXPECT_EQ(t.fe().boxes.back(), "Kill buffer 'notes'?");
  EXPECT_NE(buffer_find("notes", false), nullptr);
  t.fe().boxAnswers = {MB_YES};
  EXPECT_EQ(test::run_command(t, kill_buffer, FF_MENU), TRUE);
  EXPECT_EQ(buffer_find("notes", false), nullptr);
}

// Every window that showed the killed buffer shows its replacement; when it
// was current, the last of those windows becomes current.
TEST(KillBuffer, EveryWindowGetsTheReplacement) {
  TestEditor t;
  t.load("scratch\n");
  make_buffer("a", {"a1", "a2"});
  t.keys("C-x 2 C-x 2");  // three windows, all on *scratch*
  EditorWindow* top = t.editor().text.wheadp;
  EditorWindow* middle = top->next;
  EditorWindow* bottom = middle->next;
  t.keys("C-x b a RET");                    // top shows a
  t.keys("C-x o C-x b * s c r a t c h * RET");
  t.keys("C-x o C-x b a RET");              // bottom shows a, current
  t.keys("C-x o");                          // top current
  ASSERT_EQ(t.window(), top);
  t.keys("C-x k RET");
  EXPECT_EQ(top->buffer->name, "*scratch*");
  EXPECT_EQ(middle->buffer->name, "*scratch*");
  EXPECT_EQ(bottom->buffer->name, "*scratch*");
  EXPECT_EQ(t.window(), bottom);
  EXPECT_EQ(t.buffer()->name, "*scratch*");
  EXPECT_EQ(buffer_find("a", false), nullptr);
  test::expect_consistent(t, "three windows");
}

TEST(KillBuffer, ReplacementPassesOverInternalButNotTheList) {
  TestEditor t;
  t.keys("C-x b n o t e s RET");
  Buffer* notes = t.buffer();
  notes->altBuffer = nullptr;
  Buffer* internal = make_buffer("*help text*", {"x"});
  internal->stateFlags |= BF_INTERNAL;
  // The internal buffer is newest, *scratch* comes after notes.
  t.keys("C-x k RET");
  EXPECT_EQ(t.buffer()->name, "*scratch*");

  // The list is the one internal buffer a window may get.
  TestEditor u;
  u.keys("C-x b n o t e s RET C-x 1 C-x C-b C-x o");
  u.buffer()->altBuffer = nullptr;
  u.keys("C-x k * s c r a t c h * RET C-x k RET");
  EXPECT_EQ(u.buffer()->name, "*Buffer List*");
  test::expect_consistent(u, "list left");
}

TEST(KillBuffer, RegistersAndBookmarksIntoItAreCleared) {
  TestEditor t;
  t.keys("C-x b n o t e s RET");
  t.type("line\r");
  t.queue("M-x");
  t.queue_typed("point-to-register\r");
  t.keys("3");
  EXPECT_EQ(test::run_command(t, set_bookmark, FF_RAND, 2), TRUE);
  t.keys("C-x k RET y");
  t.queue("M-x");
  t.queue_typed("register-to-point\r");
  t.keys("3");
  EXPECT_EQ(t.last_message(), "Register not set.");
  EXPECT_EQ(t.buffer()->name, "*scratch*");
  EXPECT_EQ(test::run_command(t, goto_bookmark, FF_RAND, 2), TRUE);
  EXPECT_EQ(t.fe().boxes.back(), "Bookmark not found.");
  test::expect_consistent(t, "registers");
}

// The clean-up after a command kills temporary lists the way kill-buffer
// does: an ordinary window that showed one gets back what it showed, and
// nothing keeps a line of it.
TEST(KillBuffer, TheCleanUpKillsTemporaryListsTheSameWay) {
  TestEditor t;
  t.load("text\n");
  make_buffer("notes", {"n1", "n2"});
  t.keys("C-x 2 C-x o C-x b n o t e s RET C-x o");
  EditorWindow* bottom = t.editor().text.wheadp->next;
  Buffer* list = make_buffer("*list*", {"a", "b"});
  ASSERT_EQ(popup_buffer(list, true, true), bottom);
  auto& regs = t.editor().text.registers;
  regs = std::make_unique<std::array<PointRegister, 10>>();
  (*regs)[4] = PointRegister{list, list->headerLine->next->next, 1, {}, false};
  // The list became current in its window meanwhile.
  t.editor().text.curwp = bottom;
  t.editor().text.curbp = list;
  t.keys("C-f");
  EXPECT_EQ(buffer_find("*list*", false), nullptr);
  EXPECT_EQ(bottom->buffer->name, "notes");
  EXPECT_EQ((*regs)[4].buffer, nullptr);
  EXPECT_EQ(t.buffer()->name, "notes");
  test::expect_consistent(t, "clean-up");
}

// Sequences of switches, splits, kills and pop-ups; after each the windows,
// registers and lists hold only live buffers and their lines (the sanitizer
// build catches any read of a freed line on the way).
TEST(KillBuffer, SequencesLeaveNoPointerToFreedLines) {
  const char* sequences[] = {
      "C-x b a RET x y RET C-@ C-p C-x 2 C-x b b RET C-x o C-x k a RET y C-x k RET",
      "C-x b a RET t e x t RET M-x p o i n t - t o - r e g i s t e r RET 1 C-x 4 b b RET C-x k a RET y "
      "M-x r e g i s t e r - t o - p o i n t RET 1",
      "C-x C-b C-x b a RET C-x C-b C-x k * B u f f e r SPC L i s t * RET C-x C-b n n k",
      "C-x b a RET q RET C-x 2 C-x 2 C-x k RET y C-x 0 C-x k RET C-x k RET",
      "C-x b a RET C-x b b RET C-x b c RET C-x k b RET C-x k a RET C-x b RET C-x b RET",
      "C-x b a RET w o r d s RET C-x b * s c r a t c h * RET M-x i n s e r t - b u f f e r RET a RET "
      "C-x k a RET y C-x u",
      "C-x b a RET M-x s w i t c h TAB C-g C-x k RET C-h b C-x k * b i n d i n g s * RET",
      "C-x b a RET M-x b u r y - b u f f e r RET M-n M-p C-x k RET M-n M-p",
  };
  for (const char* keys : sequences) {
    TestEditor t;
    t.load("scr|atch\ntext\n");
    t.keys(keys);
    test::expect_consistent(t, keys);
  }
}

TEST(BufferList, NextAndPreviousSkipInternalAndWrap) {
  TestEditor t;
  make_buffer("a");
  Buffer* hidden = make_buffer("*hidden*");
  hidden->stateFlags |= BF_INTERNAL;
  make_buffer("b");
  // List order, newest first: b, *hidden*, a, *scratch*.
  EXPECT_EQ(buffer_names(t), (std::vector<std::string>{"b", "*hidden*", "a", "*scratch*"}));
  t.keys("M-n");
  EXPECT_EQ(t.buffer()->name, "b");
  t.keys("M-n");
  EXPECT_EQ(t.buffer()->name, "a");
  t.keys("M-p");
  EXPECT_EQ(t.buffer()->name, "b");
  t.keys("M-p");
  EXPECT_EQ(t.buffer()->name, "*scratch*");
  EXPECT_EQ(t.beeps(), 0);

  TestEditor alone;
  alone.keys("M-n");
  EXPECT_EQ(alone.last_message(), "No suitable buffer found.");
  alone.keys("M-p");
  EXPECT_EQ(alone.last_message(), "No suitable buffer found.");
  EXPECT_EQ(alone.beeps(), 2);
}

TEST(BufferList, BuryMovesTheBufferToTheEnd) {
  TestEditor t;
  make_buffer("a");
  make_buffer("b");
  t.keys("M-x b u r y - b u f f e r RET");
  EXPECT_EQ(t.last_message(), "*scratch* already last in list.");
  EXPECT_EQ(t.beeps(), 1);

  t.keys("C-x b b RET");
  t.keys("M-x b u r y - b u f f e r RET");
  EXPECT_EQ(buffer_names(t), (std::vector<std::string>{"a", "*scratch*", "b"}));
  EXPECT_EQ(t.buffer()->name, "a");
  // Switching back does not offer the buffer just buried.
  EXPECT_EQ(t.buffer()->altBuffer->name, "*scratch*");
  test::expect_consistent(t, "bury");
}

TEST(InsertBuffer, InsertsEveryLineAtThePoint) {
  struct Case {
    std::vector<std::string> from;
    const char* after;
    const char* message;
  } cases[] = {
      {{"one"}, "Xone|Y\n", "[Inserted 0 lines]"},
      {{"one", "two"}, "Xone\ntwo|Y\n", "[Inserted 1 line]"},
      {{"one", "", "three"}, "Xone\n\nthree|Y\n", "[Inserted 2 lines]"},
      {{}, "X|Y\n", "[Inserted 0 lines]"},
  };
  for (const Case& c : cases) {
    TestEditor t;
    t.load("X|Y\n");
    make_buffer("src", c.from);
    t.keys("M-x i n s e r t - b u f f e r RET s r c RET");
    EXPECT_EQ(t.state(), c.after);
    EXPECT_EQ(t.last_message(), c.message);
    EXPECT_EQ(buffer_lines(buffer_find("src", false)), c.from);
    // One undo takes the whole insertion back.
    t.keys("C-x u");
    EXPECT_EQ(t.text(), "XY\n") << c.message;
  }
}

TEST(InsertBuffer, RefusalsKeepTheText) {
  TestEditor t;
  t.load("X|Y\n");
  make_buffer("src", {"s"});
  EXPECT_EQ(run_prompt(t, "M-x i n s e r t - b u f f e r RET", "RET"), "Insert buffer:");
  EXPECT_EQ(t.last_message(), "No such buffer.");
  EXPECT_EQ(t.beeps(), 1);
  t.keys("M-x i n s e r t - b u f f e r RET n o n e RET");
  EXPECT_EQ(t.last_message(), "No such buffer.");
  t.keys("M-x i n s e r t - b u f f e r RET * s c r a t c h * RET");
  EXPECT_EQ(t.last_message(), "Cannot insert buffer into self");
  t.buffer()->flags |= BF_READONLY;
  t.keys("M-x i n s e r t - b u f f e r RET s r c RET");
  EXPECT_EQ(t.beeps(), 3);
  EXPECT_EQ(t.state(), "X|Y\n");
  // The buffer shown before is the default.
  t.buffer()->flags &= static_cast<uint8_t>(~BF_READONLY);
  t.keys("C-x b s r c RET C-x b RET");
  EXPECT_EQ(run_prompt(t, "M-x i n s e r t - b u f f e r RET", "RET"), "Insert buffer: (default src)");
  EXPECT_EQ(t.state(), "Xs|Y\n");
}

}  // namespace
}  // namespace quern
