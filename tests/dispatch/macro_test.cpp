/*
 * Records keyboard macros, plays them back, and saves and loads them, checking both the recorded
 * data and its effect on the text. Keys between C-x ( and C-x ) become entries in macro.current,
 * with typed text and answers kept apart in its texts list; C-x e replays them. Recording also
 * carries out the commands, so an expected text after playback includes the effect of the
 * recording itself. Naming puts a macro in macro.named, the list that the file tests save, clear
 * and load. A failing command ends a definition as well as a playback.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "dispatch/binding.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "dispatch/macro.h"
#include "frontend/input_queue.h"
#include "minibuffer/echo.h"
#include "files/file_support.h"
#include "support/harness.h"

namespace quern {
namespace {

// The recorded entries, by name; typed text shows as "insert-chars".
std::vector<std::string> entry_names(test::TestEditor& t) {
  std::vector<std::string> out;
  for (const MacroEntry& e : t.editor().macro.current.entries) {
    // An entry without a command carries a number: the count that follows universal-argument.
    if (!e.command)
      out.push_back(std::to_string(e.count));
    else if (e.command == command_by_name("insert-chars"))
      out.push_back("insert-chars");
    else
      out.push_back(std::string(command_name(e.command)));
  }
  return out;
}

// Five typed keys collapse into one entry whose string sits in texts. The closing C-x ) is
// recorded as well, so end-kbd-macro is the last entry of a finished macro.
TEST(Macro, TypedTextIsOneInsertion) {
  test::TestEditor t;
  t.keys("C-x (");
  EXPECT_EQ(t.last_message(), "Defining Keyboard Macro...");
  t.type("hello");
  t.keys("C-x )");
  EXPECT_EQ(t.last_message(), "End Keyboard Macro Definition.");
  EXPECT_EQ(entry_names(t), (std::vector<std::string>{"insert-chars", "end-kbd-macro"}));
  EXPECT_EQ(t.editor().macro.current.texts, std::vector<std::string>{"hello"});
}

TEST(Macro, PlaybackInsertsTheTypedTextAndRepeatsCommands) {
  test::TestEditor t;
  t.keys("C-x (");
  t.type("hello");
  // One hello comes from the recording and three from playback, which makes four.
  t.keys("C-x ) C-u 3 C-x e");
  EXPECT_EQ(t.state(), "hellohellohellohello|\n");

  t.load("|abcdefgh\n");
  // Recording moves the cursor from 0 to 3 and playback from 3 to 6. The count takes two entries
  // of its own, before the command.
  t.keys("C-x ( C-u 3 C-f C-x )");
  EXPECT_EQ(entry_names(t), (std::vector<std::string>{"universal-argument", "3", "forward-char", "end-kbd-macro"}));
  t.keys("C-x e");
  EXPECT_EQ(t.state(), "abcdef|gh\n");
}

// Typed text replays whole, however long: the 128-character prompt of
// insert-chars limits only typing at it, not a recorded text line.
TEST(Macro, LongTypedTextReplaysWhole) {
  test::TestEditor t;
  std::string typed;
  for (int i = 0; i < 200; ++i) typed += static_cast<char>('a' + i % 26);
  t.keys("C-x (");
  t.type(typed);
  // The RET ends the recorded line, so the replayed text lands on a line of its own and can be
  // compared whole.
  t.keys("C-x ) RET C-x e");
  EXPECT_EQ(t.text(), typed + "\n" + typed + "\n");
}

TEST(Macro, ArgumentsAreRecordedWithTheirCommand) {
  // Three ways to give a count ahead of a failing key; in each the definition must end although a
  // count was pending.
  for (const char* keys : {"C-u 3 C-x C-z", "M-3 C-x C-z", "C-u C-x C-z"}) {
    test::TestEditor t;
    t.keys("C-x (");
    t.keys(keys);  // an unbound key fails, which ends the definition
    EXPECT_FALSE(t.editor().dispatch.macroDefining) << keys;
  }
  test::TestEditor t;
  // For inserted text the count is worked into the string: three copies are stored as "aaa", with
  // no universal-argument entry.
  t.keys("C-x ( M-3 C-q a C-x )");
  EXPECT_EQ(entry_names(t), (std::vector<std::string>{"insert-chars", "end-kbd-macro"}));
  EXPECT_EQ(t.editor().macro.current.texts, std::vector<std::string>{"aaa"});
  EXPECT_EQ(t.text(), "aaa\n");
}

// M-x records the command it ran, not itself and the typed name: with a
// count, after a mistyped name, and with the command's own answers.
TEST(Macro, CommandsRunByNameAreRecordedDirectly) {
  struct Case {
    const char* before;
    std::vector<const char*> steps;  // keys, then typed text, alternately
    std::vector<std::string> entries;
    std::vector<std::string> texts;
    // The state after recording and one playback together: forward-char runs once in each, so the
    // cursor goes from 0 to 2.
    const char* afterPlay;
  } cases[] = {
      {"|abcdef\n", {"C-x ( M-x", "forward-char\r"}, {"forward-char", "end-kbd-macro"}, {}, "ab|cdef\n"},
      {"|abcdef\n", {"C-x ( C-u 2 M-x", "forward-char\r"},
       {"universal-argument", "2", "forward-char", "end-kbd-macro"}, {}, "abcd|ef\n"},
      {"|abcdef\n", {"C-x ( M-x", "forwrd-char\r", "C-a C-k", "forward-char\r"},
       {"forward-char", "end-kbd-macro"}, {}, "ab|cdef\n"},
      {"|\n", {"C-x ( M-x", "insert-chars\rxy\r"}, {"insert-chars", "end-kbd-macro"}, {"xy"}, "xyxy|\n"},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.before);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // Even steps are key names and odd ones literal text. They are queued together because the
      // M-x prompt takes its answer from the keys that follow it.
      if (i % 2 == 0)
        t.queue(c.steps[i]);
      else
        t.queue_typed(c.steps[i]);
    }
    t.keys("C-x )");
    EXPECT_EQ(entry_names(t), c.entries) << c.steps[1];
    EXPECT_EQ(t.editor().macro.current.texts, c.texts) << c.steps[1];
    t.keys("C-x e");
    EXPECT_EQ(t.state(), c.afterPlay) << c.steps[1];
  }
}

TEST(Macro, AFailingCommandStopsAllRepetitions) {
  test::TestEditor t;
  t.keys("C-x (");
  t.queue("M-x");
  t.type("toggle-extended\r");
  t.keys("C-x )");
  // Make the recorded command fail on its second run.
  t.editor().macro.current.entries.insert(t.editor().macro.current.entries.begin() + 1, {cmd_not_available, 0});
  // Recording ran the command once; four plays would make five runs.
  t.keys("C-u 4 C-x e");
  // The flag flips on every run: recording turns it on and the first play turns it off. Had all
  // four plays run, five flips would have left it on.
  EXPECT_FALSE(t.editor().prompt.offerLastCommand) << "played once, then stopped";
  EXPECT_EQ(t.beeps(), 1);
}

// A C-g typed while a long playback runs stops it at the next yield, and
// the screen has shown the work so far by then.
TEST(Macro, CtrlGStopsALongPlayback) {
  test::TestEditor t;
  t.editor().text.startupFinished = true;
  // Yield as often as possible, so that the idle hook gets its turn early in the playback.
  t.editor().text.yieldRate = 1;
  t.keys("C-x ( x C-x )");
  std::string rowAtYield;
  bool typed = false;
  t.fe().onIdle = [&] {
    // The hook can also run outside playback, where a C-g would hit the wrong command. The typed
    // flag keeps it to a single C-g, since a second would add another beep.
    if (!t.editor().macro.playing || typed) return;
    typed = true;
    rowAtYield = t.fe().grid[0];
    queue_key(CTRL('G'));
  };
  // Taken before playback, so that only the beep of the C-g is counted.
  int beeps = t.beeps();
  t.keys("C-u 3 2 7 6 7 C-x e");
  ASSERT_TRUE(typed) << "the playback never let the front end run";
  EXPECT_FALSE(t.editor().macro.playing);
  EXPECT_EQ(t.last_message(), "Quit.");
  EXPECT_EQ(t.beeps(), beeps + 1);
  size_t inserted = t.text().size() - 1;
  // One x from recording plus 32767 plays would make 32768, so any smaller number shows that
  // playback was cut short.
  EXPECT_LT(inserted, 32768u) << "playback ran to the end";
  EXPECT_EQ(t.text(), std::string(inserted, 'x') + "\n") << "the text stays whole";
  EXPECT_EQ(rowAtYield.substr(0, 3), "xxx") << "progress was on the screen";
}

// The steps build on each other: each refusal or success depends on the macros left by the ones
// before.
TEST(Macro, RefusalsAndNamedMacros) {
  test::TestEditor t;
  t.keys("C-x e");
  EXPECT_EQ(t.last_message(), "No last-kbd-macro to execute.");
  t.keys("C-x )");
  EXPECT_EQ(t.last_message(), "No macro being defined.");
  t.keys("C-x ( C-x (");
  EXPECT_EQ(t.last_message(), "Already defining macro!");
  EXPECT_FALSE(t.editor().dispatch.macroDefining) << "the failure ended the definition";

  t.keys("C-x ( C-q x C-x )");
  t.queue("M-x");
  t.type("name-last-kbd-macro\rxx\r");
  ASSERT_EQ(t.editor().macro.named.size(), 1u);
  t.queue("M-x");
  t.type("name-last-kbd-macro\r");
  EXPECT_EQ(t.last_message(), "Current macro already named [xx].");
  // A new, unnamed current macro replaces xx, so that pop-kbd-macro has something to bring back.
  t.keys("C-x ( C-q y C-x )");
  t.queue("M-x");
  t.type("pop-kbd-macro\rxx\r");
  EXPECT_EQ(t.last_message(), "Popped 'xx'; use call-last-kbd-macro.");
  t.queue("M-x");
  t.type("pop-kbd-macro\rnope\r");
  EXPECT_EQ(t.last_message(), "No such macro [nope].");
  t.queue("M-x");
  t.type("kill-kbd-macro\rxx\r");
  EXPECT_TRUE(t.editor().macro.named.empty());
}

TEST(Macro, AnswersToQuestionsReplayAsTyped) {
  test::TestEditor t;
  t.load("text|\n");
  // With a file name and a change in the buffer, C-x C-c asks before quitting, and the n below
  // declines.
  t.buffer()->fileName = "/tmp/some-file";
  t.keys("x");  // changed: quitting asks
  t.keys("C-x ( C-x C-c n C-x )");
  EXPECT_EQ(t.editor().dispatch.quitFlag, 0);
  EXPECT_EQ(t.editor().macro.current.texts, std::vector<std::string>{"n"});
  // No answer is queued here; the question has to take its n from the recorded texts.
  t.keys("C-x e");
  EXPECT_EQ(t.editor().dispatch.quitFlag, 0) << "a recorded no stays no";
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

// Binary mode writes the bytes exactly as given, without line-end translation. The caller removes
// the file.
std::string write_temp(const test::ScratchDir& dir, const std::string& name, const std::string& content) {
  std::string path = dir / (name + ".mac");
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  return path;
}

// Answers a command that asks for one value. The order matters: the command name must be complete
// before C-a C-k, which then clears the default in the second prompt and not the name. All but the
// last part is queued, so the keys are waiting when the prompts open.
void run_with_answer(test::TestEditor& t, const char* command, const std::string& answer) {
  t.queue("M-x");
  t.queue_typed(std::string(command) + "\r");
  t.queue("C-a C-k");  // drop the offered default
  t.type(answer + "\r");
}

TEST(MacroFile, SaveAndLoadRoundTrip) {
  test::TestEditor t;
  t.keys("C-x ( M-3 C-q a C-x )");
  run_with_answer(t, "name-last-kbd-macro", "threea");
  t.keys("C-x ( C-q b C-x )");
  run_with_answer(t, "name-last-kbd-macro", "b");
  test::ScratchDir dir;
  std::string path = dir / "macros.mac";
  run_with_answer(t, "save-kbd-macros", path);
  // A copy, since the list is cleared next; clearing it also keeps the first load from meeting
  // names that already exist.
  auto saved = t.editor().macro.named;
  t.editor().macro.named.clear();
  run_with_answer(t, "load-kbd-macros", path);
  EXPECT_EQ(t.last_message(), "Loaded 2 macros.");
  ASSERT_EQ(t.editor().macro.named.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(t.editor().macro.named[i].name, saved[i].name);
    EXPECT_EQ(t.editor().macro.named[i].texts, saved[i].texts);
    // An ASSERT on the sizes only; the entries themselves are not compared one by one.
    ASSERT_EQ(t.editor().macro.named[i].entries.size(), saved[i].entries.size());
  }
  // Loading again: the names exist; answering no keeps both copies.
  t.queue("M-x");
  t.queue_typed("load-kbd-macros\r");
  t.queue("C-a C-k");
  t.queue_typed(path + "\r");
  // Two names clash but a single n is given, so one answer covers the whole file. The new copies
  // get <2> after their names.
  t.type("n");
  ASSERT_EQ(t.editor().macro.named.size(), 4u);
  EXPECT_EQ(t.editor().macro.named[2].name, "threea<2>");
  EXPECT_EQ(t.editor().macro.named[3].name, "b<2>");
  std::remove(path.c_str());
}

// The saved macro file names the command itself.
TEST(MacroFile, ACommandRunByNameIsSavedByItsName) {
  test::TestEditor t;
  t.load("|abc\n");
  t.keys("C-x (");
  t.queue("M-x");
  t.type("forward-char\r");
  t.keys("C-x )");
  run_with_answer(t, "name-last-kbd-macro", "fc");
  // The process id keeps test runs that share the temporary directory from using the same file.
  std::string path = testing::TempDir() + "byname-" + std::to_string(getpid()) + ".mac";
  run_with_answer(t, "save-kbd-macros", path);
  std::ifstream in(path, std::ios::binary);
  // The 2 counts forward-char and the closing end-kbd-macro, which is not written out by name. The
  // final 0 matches the macro's empty texts list.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "##!fc\n2\nforward-char\n0\n");
  std::remove(path.c_str());
}

// An unknown command name alone does not make a file invalid: the two no-such-command rows differ
// in the text length, and 99999 is refused while 2 loads. In the last row the first macro is
// complete and stays loaded, although the broken second one makes the message report an invalid
// file.
TEST(MacroFile, BadFilesAreRefusedWithoutHarm) {
  test::ScratchDir dir;
  struct Case {
    const char* content;
    const char* message;
    // Size of macro.named afterwards, counting macros read before an error.
    size_t loaded;
  } cases[] = {
      {"hello\n", "Invalid macro file!", 0},
      {"##!x\n0\n0\n", "Invalid macro file!", 0},
      {"##!x\n300\n", "Invalid macro file!", 0},
      {"##!x\n3\nuniversal-argument\n4\n0\n", "Invalid macro file!", 0},
      {"##!x\n2\nno-such-command\n1\n99999\nab \n", "Invalid macro file!", 0},
      {"##!x\n2\nno-such-command\n1\n2\nab \n", "Loaded 1 macros.", 1},
      {"##!x\n2\ninsert-chars\n1\n2\nab \n##!y\n", "Invalid macro file!", 1},
  };
  for (const auto& c : cases) {
    // A new editor for each row, so the list starts empty and its size counts this file's macros
    // alone.
    test::TestEditor t;
    std::string path = write_temp(dir, "bad", c.content);
    run_with_answer(t, "load-kbd-macros", path);
    EXPECT_EQ(t.last_message(), c.message) << c.content;
    EXPECT_EQ(t.editor().macro.named.size(), c.loaded) << c.content;
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace quern
