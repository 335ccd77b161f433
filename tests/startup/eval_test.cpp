/*
 * Checks how command lines are evaluated, singly and from a buffer, and how the startup file and
 * command-line commands are found and run. The evaluating functions take no editor argument: they
 * act on the current editor, so a TestEditor must be alive first. Results are read back from the
 * key map through bound_to, from flags and buffer text, and from the recorded messages. Several
 * tests use toggle-extended as a probe, since running it once turns prompt.offerLastCommand from
 * false to true.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "core/buffer.h"
#include "core/line.h"
#include "dispatch/binding.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "minibuffer/echo.h"
#include "startup/eval.h"
#include "startup/startup.h"
#include "files/file_support.h"
#include "support/harness.h"

namespace quern {
namespace {

// Follows the keys down from the fundamental map and returns what the last one is bound to. A null
// lookup is taken for a prefix: for {CTRL('X'), 'y'} the first lookup is null, so 'y' is sought in
// the map that map_last_prefix gives. The result is null for an empty list or when the last key
// has no command.
CommandFn bound_to(test::TestEditor& t, std::vector<int> keys) {
  KeyMap* map = t.editor().dispatch.maps.table[MAP_FUNDAMENTAL].map;
  CommandFn fn = nullptr;
  for (int k : keys) {
    fn = map_lookup(map, k);
    if (!fn) map = map_last_prefix(map);
  }
  return fn;
}

TEST(Eval, PlatformConditionals) {
  struct Case {
    const char* line;
    bool binds;
  } cases[] = {
      {"if !DOS (global-set-key \"\\^c\" toggle-visible-bell)", true},
      {"if Unix (global-set-key \"\\^c\" toggle-visible-bell)", true},
      {"if DOS (global-set-key \"\\^c\" toggle-visible-bell)", false},
      {"if !Win3 (global-set-key \"\\^c\" toggle-visible-bell)", true},
      {"if WinNT (global-set-key \"\\^c\" toggle-visible-bell)", false},
      {"(global-set-key \"\\^c\" toggle-visible-bell) ; if DOS", true},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    // A line whose condition is false is skipped, and that still counts as success, so only the
    // binding tells the cases apart.
    EXPECT_EQ(eval_line(c.line), TRUE) << c.line;
    EXPECT_EQ(bound_to(t, {CTRL('C')}) == toggle_visible_bell, c.binds) << c.line;
  }
}

TEST(Eval, CommentsAndErrors) {
  test::TestEditor t;
  EXPECT_EQ(eval_line("   ; only a comment"), TRUE);
  EXPECT_EQ(eval_line("(no-such-command 3 x)"), FALSE);
  EXPECT_EQ(t.last_message(), "Unknown function: no-such-command");
  // A semicolon cuts the line even inside a quoted key string.
  EXPECT_EQ(eval_line("(global-set-key \"\\^c;\" toggle-visible-bell)"), FALSE);
  // The cut leaves (global-set-key "\^c with no command after the key, hence the same message as
  // for the next line.
  EXPECT_EQ(t.last_message(), "Bad line for bind");
  EXPECT_EQ(eval_line("(global-set-key \"\\^c\")"), FALSE);
  EXPECT_EQ(t.last_message(), "Bad line for bind");
  EXPECT_EQ(eval_line("(define-key nomode \"a\" toggle-visible-bell)"), FALSE);
  EXPECT_EQ(t.last_message(), "No such mode: nomode");
  EXPECT_EQ(eval_line("(global-set-key \"aaaaaaaaaaaaaaaaa\" toggle-visible-bell)"), FALSE) << "17 keys";
}

TEST(Eval, BindingFormsReachEveryMap) {
  test::TestEditor t;
  EXPECT_EQ(eval_line("(global-set-key \"\\^x\\^z\" toggle-visible-bell)"), TRUE);
  EXPECT_EQ(bound_to(t, {CTRL('X'), CTRL('Z')}), toggle_visible_bell);
  EXPECT_EQ(eval_line("(define-key \"c-x prefix\" \"y\" toggle-extended)"), TRUE);
  EXPECT_EQ(bound_to(t, {CTRL('X'), 'y'}), toggle_extended);
  EXPECT_EQ(eval_line("(global-unset-key \"\\^x\\^z\")"), TRUE);
  // Unsetting is expected to leave rescan at the key, so the lookup gives a command and not null.
  EXPECT_EQ(bound_to(t, {CTRL('X'), CTRL('Z')}), rescan);
  EXPECT_EQ(eval_line("(global-set-key \"\\eq\" toggle-extended)"), TRUE);
  t.keys("M-q");
  EXPECT_EQ(t.last_message(), "toggle-extended true");
}

TEST(Eval, CommandsTakeTheirAnswersFromTheLine) {
  test::TestEditor t;
  EXPECT_EQ(eval_line("(eval-expression \"(toggle-extended)\")"), FALSE)
      << "an evaluated command may not evaluate again";
  EXPECT_FALSE(t.editor().prompt.offerLastCommand);
  EXPECT_EQ(eval_line("(execute-extended-command 'toggle-extended)"), TRUE);
  EXPECT_TRUE(t.editor().prompt.offerLastCommand);
  EXPECT_FALSE(t.editor().echo.answersFromQueue);
}

// An evaluated insert-chars inserts its string whole; no prompt is asked,
// so the prompt's size does not apply (the line's own limit does).
TEST(Eval, InsertCharsTakesItsStringWhole) {
  test::TestEditor t;
  std::string text(200, 'q');
  EXPECT_EQ(eval_line("(insert-chars \"" + text + "\")"), TRUE);
  EXPECT_EQ(t.text(), text + "\n");
  EXPECT_EQ(eval_line("(insert-chars)"), FALSE) << "an empty text inserts nothing";
  EXPECT_EQ(t.text(), text + "\n");
}

// A line reads the same whichever command hands it over: escapes in a
// string are taken alike when the line is typed to eval-expression and when
// load-file reads it from a file.
TEST(Eval, TypedAndLoadedLinesReadAlike) {
  const std::string line = "insert-chars \"a\\nb\\tc\\^d\\101\"";
  // The control byte is added on its own because in "\x04A" the A would be read as a further hex
  // digit. \101 in the line is octal for A, and the last newline is the one text() puts after
  // every line.
  const std::string inserted = std::string("a\nb\tc") + '\x04' + "A\n";
  test::TestEditor typed;
  // Only queued: run at once, M-x would wait for a name not yet given and run_until_idle would
  // fail the test.
  typed.queue("M-x");
  typed.type("eval-expression\r" + line + "\r");
  EXPECT_EQ(typed.text(), inserted);

  test::TestEditor loaded;
  std::string path = testing::TempDir() + "typed-and-loaded.st";
  std::ofstream(path, std::ios::binary) << line << "\n";
  loaded.queue("M-x");
  loaded.queue_typed("load-file\r");
  loaded.queue("C-a C-k");
  loaded.type(path + "\r");
  EXPECT_EQ(loaded.text(), inserted);
  std::remove(path.c_str());
}

// Appends the lines to the buffer named script, creating it if needed. The header line closes the
// ring, so linking before it adds at the end and keeps the order.
Buffer* buffer_with(const std::vector<std::string>& lines) {
  Buffer* bp = buffer_find("script", true);
  for (const std::string& s : lines) {
    Line* lp = line_alloc(static_cast<int64_t>(s.size()));
    std::copy(s.begin(), s.end(), lp->text());
    line_link_before(bp, bp->headerLine, lp);
  }
  return bp;
}

std::string buffer_text(Buffer* bp) {
  std::string out;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next)
    out += std::string(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used)) + "\n";
  return out;
}

TEST(Eval, BufferErrorsAreListedAndAsked) {
  test::TestEditor t;
  Buffer* script = buffer_with({"x", "(toggle-extended)", "(load-file \"other\")", "(bogus)", "(toggle-extended)"});
  t.queue("y n");
  EXPECT_EQ(eval_buffer(script), TRUE);
  Buffer* errors = buffer_find("*eval error*", false);
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(buffer_text(errors), "Eval buffer errors:\n \nLine 3: (load-file \"other\")\nLine 4: (bogus)\n");
  EXPECT_TRUE(errors->flags & BF_READONLY);
  auto& m = t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "Illegal command encountered; continue? (y or n) "), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), "Confusing command encountered; continue? (y or n) "), m.end());
  EXPECT_TRUE(t.editor().prompt.offerLastCommand) << "stopped before the last line";
  EXPECT_EQ(t.beeps(), 2);
}

TEST(Eval, OverlongLineStopsTheEvaluation) {
  test::TestEditor t;
  // 19 characters up to the semicolon plus 240 make 259, nearly all of them comment, so the length
  // counts before the comment is cut off.
  Buffer* script = buffer_with({"(toggle-extended) ;" + std::string(240, 'x'), "(toggle-extended)"});
  EXPECT_EQ(eval_buffer(script), FALSE);
  EXPECT_EQ(t.last_message(), "Line too long.");
  EXPECT_FALSE(t.editor().prompt.offerLastCommand);
}

TEST(Startup, FileIsLookedForAtHomeThenBesideTheProgram) {
  test::TestEditor t;
  test::ScratchDir dir;
  std::string home = dir / "home";
  std::string prog = dir / "prog";
  mkdir(home.c_str(), 0700);
  mkdir(prog.c_str(), 0700);
  std::ofstream(prog + "/quern.st") << "(toggle-extended)\n";
  EXPECT_EQ(find_startup_file(home, prog), prog + "/quern.st");
  std::ofstream(home + "/quern.st") << "(toggle-extended)\n";
  chmod((home + "/quern.st").c_str(), 0600);
  EXPECT_EQ(find_startup_file(home, prog), home + "/quern.st");
  chmod((home + "/quern.st").c_str(), 0666);
  // The program's own quern.st still exists here, but a home file that is refused ends the search
  // instead of falling back to it.
  EXPECT_EQ(find_startup_file(home, prog), std::nullopt) << "others may change it: not run";
  EXPECT_NE(t.last_message().find("skipped"), std::string::npos);
  std::remove((home + "/quern.st").c_str());
  std::remove((prog + "/quern.st").c_str());
  rmdir(home.c_str());
  rmdir(prog.c_str());
}

TEST(Startup, CommandTextBecomesTypedKeys) {
  auto keys = startup_command_keys("find-file_my_notes.txt");
  std::string typed;
  // Only the first underscore becomes a Return; the one in my_notes stays, and a final Return ends
  // the answer.
  for (size_t i = 1; i < keys.size(); ++i) typed += keys[i] == '\r' ? '|' : static_cast<char>(keys[i]);
  EXPECT_EQ(keys[0], KEY_META | 'x');
  EXPECT_EQ(typed, "find-file|my_notes.txt|");
}

TEST(Startup, RunFirstAndRunLastCommandsRunInOrder) {
  test::TestEditor t;
  startup_begin({"-x", "toggle-extended", "-f", "toggle-visible-bell", "+12"});
  EXPECT_EQ(t.editor().startup.gotoLine, 12);
  // A step may leave keys queued, so pending input keeps the loop going after the last step. The
  // inner test avoids a pass with nothing to read.
  while (run_startup_step() || input_pending())
    if (input_pending()) command_loop_pass();
  auto& m = t.messages();
  auto bell = std::find(m.begin(), m.end(), "Visible bell is enabled.");
  auto ext = std::find(m.begin(), m.end(), "toggle-extended true");
  ASSERT_NE(bell, m.end());
  ASSERT_NE(ext, m.end());
  // The bell message comes first although -f stands after -x: the option, not its place, decides
  // the order.
  EXPECT_LT(bell, ext);
  EXPECT_TRUE(t.editor().text.startupFinished);
}

}  // namespace
}  // namespace quern
