/*
 * Runs the help commands by their keys and reads back what they leave: a message on the echo line,
 * or a list in a buffer with a starred name. The first tests compare the text of those buffers
 * line by line, while the later ones look at the windows, since a list must find a place without
 * multiplying windows. Commands that prompt get their keys queued first and the answer typed
 * after, so both run together.
 */
#include <gtest/gtest.h>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "display/display.h"
#include "support/harness.h"

namespace quern {
namespace {

// The lines form a ring closed by headerLine, which is no line of text, so the walk starts after
// it and stops on reaching it again. A missing buffer is not created and gives an empty list, the
// same as a buffer without lines.
std::vector<std::string> lines_of(const char* name) {
  std::vector<std::string> out;
  Buffer* bp = buffer_find(name, false);
  if (!bp) return out;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) out.push_back(line_string(lp));
  return out;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The key sequence is described instead of run, and the message names it as it was typed: ESC x
// stays ESC x. A plain letter has a command too.
TEST(Help, DescribeKeyBriefly) {
  struct Case {
    const char* keys;
    const char* message;
  } cases[] = {
      {"C-x C-f", "C-x C-f runs the command 'find-file'."},
      {"F7", "F7 is not bound to any function."},
      {"C-x U", "C-x U runs the command 'undo'."},
      {"ESC x", "ESC x runs the command 'execute-extended-command'."},
      {"a", "a runs the command 'self-insert-command'."},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.queue("C-h c");
    t.keys(c.keys);
    EXPECT_EQ(t.last_message(), c.message) << c.keys;
  }
}

// Whole lines are compared, so the blanks count: the key is padded to 16 columns and the command
// starts there. Keys behind a prefix are listed in full, and the prefix has a line of its own.
TEST(Help, DescribeBindingsListsTheGlobalMapWithPrefixes) {
  test::TestEditor t;
  t.keys("C-h b");
  auto lines = lines_of("*bindings*");
  EXPECT_TRUE(has_line(lines, "Global bindings:"));
  EXPECT_TRUE(has_line(lines, "C-a             beginning-of-line"));
  EXPECT_TRUE(has_line(lines, "C-x             c-x prefix"));
  EXPECT_TRUE(has_line(lines, "C-x C-f         find-file"));
  EXPECT_TRUE(has_line(lines, "C-x 4 f         find-file-other-window"));
  EXPECT_FALSE(has_line(lines, "C-c             rescan"));
}

// The name delete-other-windows has 20 characters, so 12 blanks bring its key to column 32. The
// typed text may match anywhere in a name.
TEST(Help, AproposShowsKeysFromColumn32) {
  test::TestEditor t;
  t.queue("C-h a");
  t.type("delete-other\r");
  auto lines = lines_of("*apropos*");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "delete-other-windows            C-x 1");
  t.queue("C-h a");
  t.type("window\r");
  lines = lines_of("*apropos*");
  EXPECT_TRUE(has_line(lines, "split-window-vertically         C-x 2"));
  for (const auto& l : lines) EXPECT_NE(l.find("window"), std::string::npos) << l;
}

TEST(Help, ListKeyNamesLeavesOutInternalKeys) {
  test::TestEditor t;
  t.keys("C-h d");
  auto lines = lines_of("*named_keys*");
  EXPECT_TRUE(has_line(lines, "Down-Arrow"));
  EXPECT_TRUE(has_line(lines, "Shift-Tab"));
  EXPECT_FALSE(has_line(lines, "kextend"));
  EXPECT_FALSE(has_line(lines, "krefresh"));
}

TEST(Help, DescribeFunctionFromTheFunctionList) {
  test::TestEditor t;
  t.queue("C-h f");
  t.type("toggle-visible-bell\r");
  auto lines = lines_of("*description*");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "toggle-visible-bell");
  EXPECT_EQ(t.last_message(), "Done.");
  t.queue("C-h f");
  t.type("zap-to-char\r");
  // Comparing the whole list also shows that nothing of the earlier description is left in the
  // buffer.
  EXPECT_EQ(lines_of("*description*"), (std::vector<std::string>{"zap-to-char", " is an undocumented function."}));
  t.queue("C-h f");
  t.type("help\r");
  EXPECT_EQ(lines_of("*description*")[0], "help") << "not help-help";
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

int windows_of(test::TestEditor& t) {
  int n = 0;
  for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next) ++n;
  return n;
}

// Help lists are views: they stay on the screen after the command, and the
// next one takes the window of the last instead of splitting again.
TEST(HelpScreen, ListsStayAndReuseEachOthersWindow) {
  // The setup keys make the windows, then the help commands run in turn; shown is the buffer of
  // the last one. A single window is split once, giving 2, but where C-x 2 has already made 2 or 3
  // the count must stay.
  struct Case {
    const char* setup;
    std::vector<const char*> helps;
    const char* shown;
    const char* firstRow;
    int windows;
  } cases[] = {
      {"", {"C-h b"}, "*bindings*", "Global bindings:", 2},
      {"", {"C-h a w i n d o w RET"}, "*apropos*", "delete-other-windows            C-x 1", 2},
      {"", {"C-h b", "C-h a w i n d o w RET", "C-h d"}, "*named_keys*", "Home", 2},
      {"C-x 2", {"C-h b"}, "*bindings*", "Global bindings:", 2},
      {"C-x 2", {"C-h b", "C-h a w i n d o w RET", "C-h b", "C-h d", "C-h b"}, "*bindings*", "Global bindings:", 2},
      {"C-x 2 C-x 2", {"C-h d", "C-h b"}, "*bindings*", "Global bindings:", 3},
  };
  for (const auto& c : cases) {
    test::TestEditor t(24, 80);
    if (*c.setup) t.keys(c.setup);
    for (const char* keys : c.helps) t.keys(keys);
    SCOPED_TRACE(std::string(c.setup) + " then " + c.helps.back());
    EXPECT_EQ(windows_of(t), c.windows);
    EXPECT_EQ(t.editor().text.curbp->name, "*scratch*") << "the user stays where he was";
    // The list may land in any window, so it is looked up by its buffer's name.
    EditorWindow* list = nullptr;
    for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next)
      if (wp->buffer->name == c.shown) list = wp;
    ASSERT_NE(list, nullptr);
    // The second and third C-h b fill a list that already exists, which must not leave a message
    // about clearing it.
    EXPECT_EQ(t.last_message().find("Clearing buffer"), std::string::npos) << t.last_message();
    // The grid holds what was last painted, so the screen is redrawn before the list's top row is
    // read.
    update();
    const std::string& row = t.fe().grid[static_cast<size_t>(list->topRow)];
    EXPECT_EQ(row.substr(0, std::string_view(c.firstRow).size()), c.firstRow) << row;
  }
}

// C-x o moves to the lower window, so the key list goes to the upper one. The description then
// takes that window over and, unlike the lists, also makes it the current one.
TEST(HelpScreen, DescribeFunctionShowsItsTextInTheHelpWindowAndGoesThere) {
  test::TestEditor t(24, 80);
  t.keys("C-x 2 C-x o C-h d");
  t.queue("C-h f");
  t.type("zap-to-char\r");
  EXPECT_EQ(windows_of(t), 2);
  EXPECT_EQ(t.editor().text.curbp->name, "*description*");
  EXPECT_EQ(t.editor().text.curwp->topRow, 0) << "the window *named_keys* had";
  EXPECT_EQ(t.editor().text.wheadp->next->buffer->name, "*scratch*");
}

}  // namespace
}  // namespace quern
