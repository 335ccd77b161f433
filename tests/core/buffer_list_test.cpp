// "*Buffer List*": its layout, its keys and how it follows other commands.
#include <gtest/gtest.h>

#include "core/buffer.h"
#include "core/buffer_list.h"
#include "core/editor.h"
#include "core/buffer_support.h"
#include "edit/cases.h"
#include "files/file_support.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::buffer_lines;
using test::buffer_names;
using test::make_buffer;
using test::TestEditor;

Buffer* list_of() { return buffer_find("*Buffer List*", false); }

std::vector<std::string> listed(TestEditor&) { return buffer_lines(list_of()); }

// A listed line as the list lays it out: marks, name, size from column 35,
// file from column 45.
std::string row(const char* marks, const std::string& name, const std::string& size, const std::string& file = "") {
  std::string r = std::string(marks) + "  " + name;
  r.resize(35, ' ');
  r += size;
  if (!file.empty()) {
    r.resize(45, ' ');
    r += file;
  }
  return r;
}

const std::string HEAD1 = " MR Buffer                         Size\t\t  File";
const std::string HEAD2 = " -- ------                         ----\t\t  ----";

int count_windows(TestEditor& t) {
  int n = 0;
  for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next) ++n;
  return n;
}

// Puts the point of the list on the line of `name`.
void go_to(TestEditor& t, const std::string& name) {
  ASSERT_EQ(t.buffer()->name, "*Buffer List*");
  Buffer* list = t.buffer();
  for (Line* lp = list->headerLine->next; lp != list->headerLine; lp = lp->next) {
    std::string text = line_string(lp);
    if (text.size() > 4 && text.compare(4, name.size(), name) == 0 &&
        (text.size() == 4 + name.size() || text[4 + name.size()] == ' ')) {
      t.window()->dotLine = lp;
      t.window()->dotOffset = 0;
      return;
    }
  }
  FAIL() << name << " is not listed";
}

TEST(ListBuffers, MarksColumnsAndSizes) {
  TestEditor t;
  t.load("abc\nde\n");
  t.keys("C-x b r o RET");
  t.buffer()->flags |= BF_READONLY;
  t.buffer()->fileName = "/tmp/ro.txt";
  Buffer* hidden = make_buffer("*hidden*", {"x"});
  hidden->stateFlags |= BF_INTERNAL;
  std::string longName(40, 'n');
  make_buffer(longName, {"12345"});
  make_buffer("x");
  Buffer* temp = make_buffer("*temp*");
  temp->flags |= BF_TEMPORARY;
  t.keys("C-x b * s c r a t c h * RET");
  t.type("!");  // *scratch* changed and touched

  t.keys("C-x C-b");
  EXPECT_EQ(t.buffer()->name, "*Buffer List*");
  EXPECT_EQ(t.window()->dotLine, list_of()->headerLine->next);
  EXPECT_EQ(count_windows(t), 2);
  EXPECT_EQ(listed(t), (std::vector<std::string>{
                           HEAD1,
                           HEAD2,
                           row("  ", "x", "0"),
                           row("  ", longName.substr(0, 30), "5"),
                           row(" ~", "*hidden*", "1"),
                           row(" %", "ro", "0", "/tmp/ro.txt"),
                           row(">*", "*scratch*", "8"),
                       }));
  Buffer* list = list_of();
  EXPECT_TRUE(list->flags & BF_READONLY);
  EXPECT_TRUE(list->stateFlags & BF_INTERNAL);
  EXPECT_EQ(list->modes[0], &t.editor().dispatch.maps.table[MAP_BLIST]);
  Line* header = list->headerLine;
  EXPECT_FALSE(header->next->flags & LINE_LISTED);
  EXPECT_TRUE(header->prev->flags & LINE_LISTED);
  EXPECT_TRUE(header->prev->flags & LINE_TOUCHED);
  EXPECT_FALSE(header->prev->prev->flags & LINE_TOUCHED);
}

TEST(ListBuffers, KeysOffAListedLineFail) {
  TestEditor t;
  t.keys("C-x C-b");
  struct Case {
    const char* keys;
    int beeps;
    const char* message;
  } cases[] = {
      {"k", 1, "Cursor not on valid buffer name."},
      {"f", 1, "Cursor not on valid buffer name."},
      {"u", 1, "Cursor not on valid buffer name."},
      {"q", 1, "Cursor not on valid buffer name."},
      // s gives up with "Quit." in place of the message.
      {"s", 1, "Quit."},
      {"C-h", 0, "Blist k s u q"},
  };
  for (const Case& c : cases) {
    int beeps = t.beeps();
    t.keys(c.keys);
    EXPECT_EQ(t.beeps(), beeps + c.beeps) << c.keys;
    EXPECT_EQ(t.last_message(), c.message) << c.keys;
  }
  EXPECT_EQ(buffer_names(t), (std::vector<std::string>{"*Buffer List*", "*scratch*"}));

  // The same help key in a directory listing names its own keys.
  t.buffer()->modes[0] = &t.editor().dispatch.maps.table[MAP_DIRED];
  t.keys("C-h");
  EXPECT_EQ(t.last_message(), "Dired d e f v m r s");
}

TEST(ListBuffers, KKillsTheBufferOfItsLine) {
  TestEditor t;
  make_buffer("x", {"one char name"});
  make_buffer("my", {"short"});
  make_buffer("my notes", {"blank in the name"});
  std::string longName = std::string(35, 'L') + " tail";
  make_buffer(longName, {"long"});
  make_buffer(std::string(35, 'L'), {"prefix of the long name"});
  t.keys("C-x C-b");

  go_to(t, "x");
  int64_t number = line_number(t.buffer(), t.window()->dotLine);
  t.keys("k");
  EXPECT_EQ(buffer_find("x", false), nullptr);
  // The point stays on the same line, at the start of the name.
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), number);
  EXPECT_EQ(t.window()->dotOffset, 4);
  EXPECT_EQ(t.editor().dispatch.thisFlags & CF_BUFLIST, 0);

  // The line's own buffer, not the word its text starts with.
  go_to(t, "my notes");
  t.keys("k");
  EXPECT_EQ(buffer_find("my notes", false), nullptr);
  EXPECT_NE(buffer_find("my", false), nullptr);

  // A name longer than the column shows: the line still knows its buffer.
  go_to(t, std::string(30, 'L'));
  Buffer* first = nullptr;
  for (const ListedLine& l : t.editor().text.listedLines)
    if (l.line == t.window()->dotLine) first = l.buffer;
  ASSERT_NE(first, nullptr);
  std::string firstName = first->name;
  t.keys("k");
  EXPECT_EQ(buffer_find(firstName, false), nullptr);
  EXPECT_EQ(buffer_find(firstName == longName ? std::string(35, 'L') : longName, false) != nullptr, true);

  // The last line goes: the point goes to the one before.
  t.keys("M->");
  std::string lastName = t.editor().text.listedLines.back().buffer->name;
  int64_t last = line_number(t.buffer(), t.window()->dotLine);
  t.keys("k");
  EXPECT_EQ(buffer_find(lastName, false), nullptr);
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), last - 1);
  test::expect_consistent(t, "after k");
}

TEST(ListBuffers, KOnAChangedBufferAsks) {
  TestEditor t;
  t.keys("C-x b d r a f t RET");
  t.type("text");
  t.keys("C-x C-b");
  go_to(t, "draft");
  t.keys("k n");
  EXPECT_NE(buffer_find("draft", false), nullptr);
  EXPECT_EQ(buffer_lines(buffer_find("draft", false)), std::vector<std::string>{"text"});
  go_to(t, "draft");
  t.keys("k y");
  EXPECT_EQ(buffer_find("draft", false), nullptr);
  // The window that showed it shows its replacement.
  EXPECT_EQ(t.editor().text.wheadp->buffer->name, "*scratch*");
  test::expect_consistent(t, "k y");
}

TEST(ListBuffers, FAndUShowTheBufferInAnotherWindow) {
  for (const char* key : {"f", "u"}) {
    TestEditor t;
    make_buffer("notes", {"n"});
    t.keys("C-x C-b");
    go_to(t, "notes");
    t.keys(key);
    EXPECT_EQ(t.buffer()->name, "notes");
    EXPECT_EQ(count_windows(t), 2);
    EXPECT_EQ(list_of()->windowCount, 1);
    // The list follows: the new current buffer carries the mark.
    EXPECT_EQ(listed(t)[2], row("> ", "notes", "1"));
  }
  // With yarrow mode on, in the list's own window.
  TestEditor y;
  y.editor().dispatch.yarrow = true;
  make_buffer("notes", {"n"});
  y.keys("C-x C-b");
  EditorWindow* listWindow = y.window();
  go_to(y, "notes");
  y.keys("f");
  EXPECT_EQ(y.window(), listWindow);
  EXPECT_EQ(y.buffer()->name, "notes");
}

TEST(ListBuffers, QLeavesOnlyThatBuffer) {
  TestEditor t;
  make_buffer("notes", {"n"});
  t.keys("C-x 2 C-x C-b");
  go_to(t, "notes");
  t.keys("q");
  EXPECT_EQ(count_windows(t), 1);
  EXPECT_EQ(t.buffer()->name, "notes");
  test::expect_consistent(t, "q");
}

TEST(ListBuffers, SSavesThatBuffer) {
  test::ScratchDir dir;
  TestEditor t;
  std::string path = dir / "saved.txt";
  t.keys("C-x b s a v e d RET");
  t.buffer()->fileName = path;
  t.type("content");
  t.keys("C-x C-b");
  go_to(t, "saved");
  EXPECT_EQ(listed(t)[2].substr(0, 2), ">*");
  int64_t number = line_number(t.buffer(), t.window()->dotLine);
  t.keys("s");
  EXPECT_EQ(test::get_file(path), "content");
  EXPECT_EQ(listed(t)[2].substr(0, 2), "> ");
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), number);
  EXPECT_EQ(t.window()->dotOffset, 4);
}

// A shown list follows commands in other windows; it is left alone when
// nothing it shows changed.
TEST(ListBuffers, FollowsTheBuffersAfterEachCommand) {
  TestEditor t;
  t.keys("C-x C-b C-x o");
  ASSERT_EQ(t.buffer()->name, "*scratch*");
  t.keys("C-x b n e w RET");
  EXPECT_EQ(listed(t)[2], row("> ", "new", "0"));
  t.type("a");
  EXPECT_EQ(listed(t)[2], row(">*", "new", "1"));
  t.keys("C-x k RET y");
  EXPECT_EQ(listed(t).size(), 3u);
  EXPECT_EQ(listed(t)[2], row("> ", "*scratch*", "0"));
  // A buffer made without a switch, and a state change without a flag.
  make_buffer("quiet");
  t.keys("C-f");
  EXPECT_EQ(listed(t)[2], row("  ", "quiet", "0"));
  buffer_find("quiet", false)->flags |= BF_READONLY;
  t.keys("C-f");
  EXPECT_EQ(listed(t)[2], row(" %", "quiet", "0"));

  // Moving about in the list survives the next refresh.
  t.keys("C-x o n n n");
  Line* at = t.window()->dotLine;
  int64_t number = line_number(t.buffer(), at);
  t.keys("C-x o C-x b q u i e t RET C-x o");
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), number);
  // Entering the list keeps the mark on the buffer the user came from.
  EXPECT_EQ(listed(t)[2], row(">%", "quiet", "0"));
}

TEST(ListBuffers, WinListBuffersShowsTheListHere) {
  TestEditor t;
  t.keys("M-x w i n - l i s t - b u f f e r s RET");
  EXPECT_EQ(t.buffer()->name, "*Buffer List*");
  EXPECT_EQ(count_windows(t), 2);

  t.keys("M-x w i n - l i s t - b u f f e r s - o n - t o p RET 1 RET");
  EXPECT_EQ(t.last_message(), "Buffer list dialog always on top enabled.");
  EXPECT_TRUE(t.editor().text.listDialogOnTop);
  int beeps = t.beeps();
  t.keys("M-x w i n - l i s t - b u f f e r s - o n - t o p RET RET");
  EXPECT_TRUE(t.editor().text.listDialogOnTop);
  EXPECT_EQ(t.beeps(), beeps + 1);
  t.keys("M-x w i n - l i s t - b u f f e r s - o n - t o p RET 0 RET");
  EXPECT_EQ(t.last_message(), "Buffer list dialog always on top disabled.");
  EXPECT_FALSE(t.editor().text.listDialogOnTop);
}

}  // namespace
}  // namespace quern
