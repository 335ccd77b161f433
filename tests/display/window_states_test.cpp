// Window states: layouts kept in registers and .win files, read back with
// the same windows, buffers and points; damaged files refused or clamped.
#include <gtest/gtest.h>

#include "core/buffer.h"
#include "display/window_states.h"
#include "display/window_lines.h"
#include "display/display.h"
#include "core/buffer_commands.h"
#include "files/visit.h"
#include "files/file_support.h"

namespace quern {
namespace {

using test::FileEditor;

// What a user sees of a layout: per window its buffer, rows, point and top.
struct Seen {
  // Lines are held as numbers and buffers as names, not as pointers, so a layout taken in one
  // editor can be compared with one restored in another. The defaulted comparison covers all the
  // fields, so a lone difference in the dot offset makes two layouts unequal.
  std::string buffer;
  int topRow, rows;
  int64_t top, dot;
  int32_t dotOffset;
  bool current;
  bool operator==(const Seen&) const = default;
};

// Follows the window list from its head, so the order of the windows is part of what a comparison
// checks.
std::vector<Seen> seen(test::TestEditor& t) {
  std::vector<Seen> out;
  for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next)
    out.push_back({wp->buffer->name, wp->topRow, wp->rows, line_number(wp->buffer, wp->topLine),
                   line_number(wp->buffer, wp->dotLine), wp->dotOffset, wp == t.window()});
  return out;
}

std::string numbered(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
  return s;
}

std::string blanks_escaped(std::string s) {
  // The search goes on from the place just replaced. That ends, because "%20" holds no blank
  // itself: "a b" becomes "a%20b" and the next find meets nothing.
  for (size_t at = s.find(' '); at != std::string::npos; at = s.find(' ', at)) s.replace(at, 1, "%20");
  return s;
}

// Two files in two windows, points moved, a third file in no window.
void make_layout(FileEditor& f) {
  // The save tests answer the file prompt with a bare return and expect wqrn.win in this
  // directory, so the home directory has to point here first.
  f.t.editor().startup.homeDir = f.d.dir();
  test::put_file(f.d / "one.txt", numbered(40));
  test::put_file(f.d / "two words.txt", numbered(30));
  test::put_file(f.d / "hidden.txt", "h\n");
  // hidden.txt is visited first and then replaced in the single window by one.txt. It stays loaded
  // without a window, which the file test relies on.
  f.run("C-x C-f", "hidden.txt\r");
  f.run("C-x C-f", "one.txt\r");
  // Three lines down and two characters right put this dot away from the start of the text, so a
  // restore that merely reopened the file would not match.
  f.t.keys("C-x 2 C-n C-n C-n C-f C-f");
  // A blank typed at a file prompt completes, so this one is visited directly.
  f.t.keys("C-x o");
  visit_file(f.d / "two words.txt", 0);
  // Two lines up from the end of a 30-line text lies below the first screenful, so the top line of
  // this window has to be restored as well as its dot.
  f.t.keys("ESC > C-p C-p");
}

TEST(WindowStates, ARegisterKeepsTheLayoutAndLettersIgnoreCase) {
  FileEditor f;
  make_layout(f);
  const std::vector<Seen> before = seen(f.t);
  f.command("save-window-state", "b");
  EXPECT_EQ(f.t.last_message(), "Done.");
  f.t.keys("C-x 1 ESC <");
  // Without this check the test would pass even if the restore did nothing.
  ASSERT_NE(seen(f.t), before);
  f.command("restore-window-state", "B");
  EXPECT_EQ(seen(f.t), before);
  EXPECT_EQ(buffer_find("*scratch*", false), nullptr) << "an unchanged *scratch* goes";

  // A valid register that was never filled and a character that names no register are told apart:
  // "7" gives "not set", "#" is rejected as a choice. The rejection is looked up among all
  // messages because "Quit." comes after it.
  f.command("restore-window-state", "7");
  EXPECT_EQ(f.t.last_message(), "Register not set.");
  f.command("restore-window-state", "#");
  EXPECT_EQ(f.t.last_message(), "Quit.");
  EXPECT_TRUE(f.saw("Invalid register chosen."));
}

TEST(WindowStates, RestoringFitsTheWindowsIntoASmallerScreen) {
  FileEditor f;
  make_layout(f);
  // The 25 rows add up as 11 + 5 + 5 of text, three mode lines and the echo line.
  f.t.keys("C-x 2");  // windows of 11, 5 and 5 rows
  f.command("save-window-state", "1");
  f.t.fe().resize(12, 80);
  // The editor must take over the new grid size before the restore, which measures the saved rows
  // against it. Of 12 rows, the mode line and the echo line leave 10 for text, so the saved 11
  // cannot fit.
  ASSERT_TRUE(screen_resize());
  f.command("restore-window-state", "1");
  std::vector<Seen> now = seen(f.t);
  ASSERT_EQ(now.size(), 1u) << "the first window is cut to what is left; the others no longer fit";
  EXPECT_TRUE(f.saw("Impossible change."));
  EXPECT_EQ(now[0].rows, 10) << "its mode line is the row above the echo line";
}

TEST(WindowStates, RestoringKilledBuffersFailsAndKeepsTheLayout) {
  FileEditor f;
  make_layout(f);
  f.command("save-window-state", "2");
  f.t.keys("C-x 1");
  const std::vector<Seen> before = seen(f.t);
  for (const char* name : {"one.txt", "two words.txt"}) ASSERT_EQ(buffer_kill(buffer_find(name, false), 0), TRUE);
  // Taken after the kills, because killing the displayed buffer changes what the window shows. The
  // failed restore must leave this later layout alone.
  const std::vector<Seen> kept = seen(f.t);
  f.command("restore-window-state", "2");
  EXPECT_TRUE(f.saw("Can't find one.txt."));
  EXPECT_TRUE(f.saw("Can't find two words.txt."));
  EXPECT_EQ(f.t.last_message(), "Internal error restoring window state!");
  EXPECT_EQ(seen(f.t), kept);
}

TEST(WindowStates, AFileWrittenAndReadBackGivesTheSameLayout) {
  FileEditor f;
  make_layout(f);
  const std::vector<Seen> before = seen(f.t);
  // The bare return accepts the offered name, which lies in the home directory set by make_layout.
  f.command("save-window-state-to-file", "\r");
  const std::string path = f.d / "wqrn.win";
  EXPECT_EQ(f.t.last_message(), "Wrote " + path);
  const std::string text = test::get_file(path);
  EXPECT_TRUE(text.starts_with("; Quern Winstate File version 3. Don't hand edit!\n300 9 1 ")) << text;
  // Blanks separate the fields of a record, so a blank inside a buffer name or a path has to be
  // written as %20 or the reader would count too many fields.
  EXPECT_NE(text.find(" two%20words.txt " + blanks_escaped(f.d / "two words.txt")), std::string::npos)
      << text;
  // A buffer in no window gets a record of its own; without it the second editor below could not
  // bring hidden.txt back.
  EXPECT_NE(text.find("300 9 0 0 -1 0 -1 0 0 0 0 0 hidden.txt "), std::string::npos) << text;

  // A later run: a fresh editor restores files, windows and points.
  FileEditor g;
  // Sets the name that the bare return at the prompt will accept.
  g.t.editor().display.states.lastFile = path;
  g.command("restore-window-state-from-file", "\r");
  EXPECT_EQ(seen(g.t), before);
  Buffer* hidden = buffer_find("hidden.txt", false);
  ASSERT_NE(hidden, nullptr) << "buffers without a window come back too";
  EXPECT_EQ(test::joined_lines(hidden), "h\n") << "the files of the restored register are read";
  EXPECT_EQ(test::joined_lines(buffer_find("two words.txt", false)), numbered(30));
}

TEST(WindowStates, ADirectoryListingComesBackInALaterRun) {
  FileEditor f;
  f.t.editor().startup.homeDir = f.d.dir();
  test::put_file(f.d / "listed.txt", "x\n");
  f.run("C-x d", "\r");
  f.command("save-window-state-to-file", "\r");
  FileEditor g;
  g.t.editor().display.states.lastFile = f.d / "wqrn.win";
  // This editor has not listed the directory itself, so a buffer of that name with listed.txt in
  // it can come only from the restore.
  g.command("restore-window-state-from-file", "\r");
  EXPECT_EQ(g.t.buffer()->name, f.d.dir() + "/");
  EXPECT_NE(test::joined_lines(g.t.buffer()).find("listed.txt"), std::string::npos);
}

// A string literal whole, NUL bytes included.
template <size_t N>
std::string with_nuls(const char (&text)[N]) {
  // N counts the closing NUL, hence N - 1. Building the string from a plain pointer would stop at
  // the first NUL and lose the " 1 1" that follows it in the binary case.
  return std::string(text, N - 1);
}

TEST(WindowStates, DamagedOrHostileFilesAreRefusedOrClamped) {
  struct Case {
    const char* name;
    std::string line;
    const char* message;  // the first message that names the fault
  };
  // An absolute path, so that a record using it is not refused for the fault that the "relative
  // file" case is about.
  const std::string file = "/nonexistent-dir/x.txt";
  const Case cases[] = {
      {"unknown version", "301 9 1 1 1 0 -1 0 0 10 1 0 b " + file + " 0",
       "Incompatable .win file! Unknown version, aborting."},
      {"register out of range", "300 36 1 1 1 0 -1 0 0 10 1 0 b " + file + " 0", "Invalid line - skipping: "},
      {"rows out of range", "300 9 1 1 1 0 -1 0 0 999999 1 0 b " + file + " 0", "Invalid line - skipping: "},
      {"negative offset", "300 9 1 1 1 -5 -1 0 0 10 1 0 b " + file + " 0", "Invalid line - skipping: "},
      {"huge number", "300 9 1 1 99999999999999999999999 0 -1 0 0 10 1 0 b " + file + " 0",
       "Invalid line - skipping: "},
      {"missing fields", "300 9 1 1 1", "Invalid line - skipping: "},
      {"extra fields", "300 9 1 1 1 0 -1 0 0 10 1 0 b " + file + " 0 7", "Invalid line - skipping: "},
      {"relative file", "300 9 1 1 1 0 -1 0 0 10 1 0 b relative 0", "Invalid line - skipping: "},
      {"bad escape", "300 9 1 1 1 0 -1 0 0 10 1 0 b%zz " + file + " 0", "Invalid line - skipping: "},
      {"binary bytes", with_nuls("300 9 \x01\xff\0 1 1"), "Invalid line - skipping: "},
      {"overlong line", "300 9 1 1 1 0 -1 0 0 10 1 0 b /" + std::string(3000, 'x') + " 0",
       "Invalid line - skipping: "},
  };
  for (const Case& c : cases) {
    // A fresh editor per case keeps messages and windows of one damaged file out of the next
    // check.
    FileEditor f;
    const std::string path = f.d / "bad.win";
    test::put_file(path, "; header\n" + c.line + "\n");
    const std::vector<Seen> before = seen(f.t);
    f.t.editor().display.states.lastFile = path;
    f.command("restore-window-state-from-file", "\r");
    bool found = false;
    // Compares beginnings, since more text may follow the fixed part, and looks through all
    // messages, since another may come after it.
    for (const std::string& m : f.t.messages()) found = found || m.starts_with(c.message);
    EXPECT_TRUE(found) << c.name << ": " << f.t.last_message();
    EXPECT_EQ(seen(f.t), before) << c.name;
    // The overlong case has a record of more than 3000 characters, so text quoted from a file must
    // be cut before it is shown.
    for (const std::string& m : f.t.messages()) EXPECT_LE(m.size(), 200u) << c.name;
  }
}

TEST(WindowStates, LinesAndOffsetsBeyondTheTextAreClamped) {
  FileEditor f;
  test::put_file(f.d / "short.txt", "ab\ncd\n");
  const std::string path = f.d / "clamp.win";
  test::put_file(path, "300 9 1 50 1 900 60 800 0 40 1 12 short.txt " + (f.d / "short.txt") + " 1\n" +
                           "200 9 0 0 -1 0 -1 0 0 0 0 0 old " + (f.d / "short.txt") + "\n");
  f.t.editor().display.states.lastFile = path;
  f.command("restore-window-state-from-file", "\r");
  // The second record begins with 200 instead of 300; it is taken as the older form and announced,
  // not refused like 301.
  EXPECT_TRUE(f.saw("Reverting old winstate file."));
  ASSERT_EQ(f.t.buffer()->name, "short.txt");
  Buffer* bp = f.t.buffer();
  EXPECT_EQ(line_number(bp, f.t.window()->dotLine), 1);
  EXPECT_EQ(f.t.window()->dotOffset, 2) << "cut to the line";
  // The header line closes the ring of lines, so the line before it is the last one of the text.
  EXPECT_EQ(f.t.window()->markLine, bp->headerLine->prev);
  EXPECT_EQ(f.t.window()->markOffset, bp->headerLine->prev->used);
  EXPECT_EQ(f.t.window()->rows, 23) << "one window takes the whole screen";
  EXPECT_TRUE(f.t.buffer()->stateFlags & BF_AUTOREREAD);
}

TEST(WindowStates, InsertBufferLeavesTheLayoutAsItWas) {
  FileEditor f;
  // The bar stands for the dot, here and in the state compared below.
  f.t.load("x|\n");
  f.run("C-x C-f", "other.txt\r");
  f.t.type("from other");
  f.t.keys("C-x b RET");  // back to *scratch*
  const std::vector<Seen> before = seen(f.t);
  f.t.queue("M-x");
  f.t.type("insert-buffer\r\t\t\r");  // the completion list pops up meanwhile
  EXPECT_EQ(f.t.state(), "xfrom other|\n");
  // Whole entries cannot be compared here, because the inserted text moves the dot. Buffer and
  // rows are enough to show that the completion list left no trace.
  std::vector<Seen> after = seen(f.t);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].buffer, before[0].buffer);
  EXPECT_EQ(after[0].rows, before[0].rows);
}

}  // namespace
}  // namespace quern
