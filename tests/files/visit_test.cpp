/*
 * Drives the visiting commands through keystrokes in a scratch directory, then checks the buffers,
 * the messages and the bytes on disk. Tests with a FileEditor have their own directory `f.d` and
 * editor `f.t`; `f.run` presses a key sequence and types answers to its prompts, while `f.command`
 * starts a command by name. Answers are typed ahead in order, so a string such as "b\ry" holds a
 * file name and then the reply to a question. Calling `put_file` after a visit changes the file
 * behind the editor's back, which is how the reread questions are provoked.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/buffer.h"
#include "core/line.h"
#include "files/file_support.h"
#include "files/visit.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::FileEditor;


// Walks the editor's global buffer list, so the buffer that exists before any visit is counted
// too.
int buffer_count() {
  int n = 0;
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) ++n;
  return n;
}

// The same file twice gives the same buffer; it is read again only when the
// file changed on disk, and then only when the user says so.
TEST(Visit, SecondVisitShowsTheSameBuffer) {
  FileEditor f;
  test::put_file(f.d / "a.txt", "one\n");
  f.run("C-x C-f", "a.txt\r");
  Buffer* bp = f.t.buffer();
  // The typed X makes the buffer differ from the file, so a silent reread would show up as a lost
  // X.
  f.t.type("X");
  // No directory `sub` exists here, so the path has to be reduced by its text before it can match
  // the visited file.
  f.run("C-x C-f", "sub/../a.txt\r");
  EXPECT_EQ(f.t.buffer(), bp);
  EXPECT_EQ(test::joined_lines(bp), "Xone\n") << "unchanged on disk: not read again";

  // The new text has another length, so the two versions differ in size as well as in time.
  test::put_file(f.d / "a.txt", "two, longer\n");
  f.run("C-x C-f", "a.txt\rno\r");
  EXPECT_EQ(f.t.echo(), "File changed on disk; reread? (yes or no) no") << "the answered question stays";
  EXPECT_EQ(test::joined_lines(bp), "Xone\n");
  // Reading again throws the change away: that is asked too.
  f.run("C-x C-f", "a.txt\ryes\ry");
  EXPECT_EQ(test::joined_lines(bp), "two, longer\n");
  // Typing X had set this flag; after the reread the buffer equals the file, so it must be clear.
  EXPECT_FALSE(bp->flags & BF_CHANGED);
}

TEST(Visit, FilesAreKnownByWhatTheyAreNotByTheirNames) {
  FileEditor f;
  std::filesystem::create_directory(f.d / "one");
  std::filesystem::create_directory(f.d / "two");
  test::put_file(f.d / "one/notes", "1\n");
  test::put_file(f.d / "two/notes", "2\n");
  // This needs a file system that tells case apart; elsewhere it would overwrite `one/notes` and
  // the checks below would fail.
  test::put_file(f.d / "one/Notes", "3\n");
  std::filesystem::create_symlink(f.d / "one/notes", f.d / "link");
  f.run("C-x C-f", "one/notes\r");
  Buffer* first = f.t.buffer();
  f.run("C-x C-f", "two/notes\r");
  EXPECT_EQ(f.t.buffer()->name, "notes<2>");
  f.run("C-x C-f", "one/Notes\r");
  EXPECT_NE(f.t.buffer(), first) << "a name differing in case is another file";
  EXPECT_EQ(f.t.buffer()->name, "Notes");
  // The current directory followed the last file into two/.
  f.run("C-x C-f", "../link\r");
  EXPECT_EQ(f.t.buffer(), first) << "a link to a visited file";
  // Three distinct files plus the initial buffer make four; the visit through the link added none.
  EXPECT_EQ(buffer_count(), 4);
}

TEST(Visit, NewFile) {
  FileEditor f;
  f.run("C-x C-f", "new.txt\r");
  Buffer* bp = f.t.buffer();
  EXPECT_EQ(f.t.last_message(), "(New file)");
  EXPECT_EQ(bp->name, "new.txt");
  EXPECT_EQ(bp->fileName, f.d / "new.txt");
  EXPECT_EQ(line_count(bp), 0);
  EXPECT_FALSE(bp->flags & (BF_CHANGED | BF_BACKUP));
  // Visiting a missing name creates only a buffer; the file appears with the first save.
  EXPECT_FALSE(std::filesystem::exists(f.d / "new.txt"));
  f.t.type("hello");
  f.t.keys("C-x C-s");
  EXPECT_EQ(test::get_file(f.d / "new.txt"), "hello");
  // Comparing the whole directory listing also catches a temporary file left by the save.
  EXPECT_EQ(test::dir_names(f.d.dir()), std::vector<std::string>{"new.txt"}) << "no backup of a new file";
}

TEST(Visit, AlternativeFileReplacesTheBuffer) {
  FileEditor f;
  test::put_file(f.d / "a", "a\n");
  test::put_file(f.d / "b", "b\n");
  f.run("C-x C-f", "a\r");
  Buffer* a = f.t.buffer();
  // This leaves the buffer modified, so the `y` typed after the new name has a question to answer.
  f.t.type("changed");
  // The prompt starts with the file's own name.
  f.run("C-x v C-u", "b\ry");
  EXPECT_EQ(f.t.buffer()->name, "b");
  EXPECT_EQ(test::joined_lines(f.t.buffer()), "b\n");
  // The old pointer is only compared, not followed, because its buffer should no longer exist.
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) EXPECT_NE(bp, a);
  EXPECT_EQ(buffer_find("a", false), nullptr);

  // Answering no keeps everything.
  f.t.type("more");
  f.run("C-x v C-u", "a\rn");
  EXPECT_EQ(f.t.buffer()->name, "b");
  EXPECT_EQ(test::joined_lines(f.t.buffer()), "moreb\n");
}

TEST(Visit, OtherWindow) {
  FileEditor f;
  test::put_file(f.d / "a", "a\n");
  EditorWindow* first = f.t.window();
  f.run("C-x 4 f", "a\r");
  EXPECT_NE(f.t.window(), first);
  EXPECT_EQ(f.t.buffer()->name, "a");
  EXPECT_EQ(first->buffer->name, "*scratch*");
  EXPECT_EQ(test::joined_lines(f.t.buffer()), "a\n");
}

// %-efile reads a changed file again without asking, unless that would
// throw away changes made in the buffer.
TEST(Visit, EfileRereadsAChangedFile) {
  FileEditor f;
  test::put_file(f.d / "e", "one\n");
  // `/` binds tighter than `+`, so the path is built first and the return that ends the answer is
  // appended to it.
  f.command("%-efile", f.d / "e" + "\r");
  Buffer* bp = f.t.buffer();
  EXPECT_EQ(test::joined_lines(bp), "one\n");
  test::put_file(f.d / "e", "two, longer\n");
  f.command("%-efile", f.d / "e" + "\r");
  EXPECT_EQ(test::joined_lines(bp), "two, longer\n");
  f.t.type("x");
  test::put_file(f.d / "e", "three\n");
  f.command("%-efile", f.d / "e" + "\rn");
  auto& m = f.t.messages();
  // The whole message list is searched because the question need not be the last message once it
  // is answered.
  EXPECT_NE(std::find(m.begin(), m.end(), "Buffer modified; kill anyway? (y or n) "), m.end());
  EXPECT_EQ(test::joined_lines(bp), "xtwo, longer\n");
}

TEST(Visit, ViewFileIsReadOnly) {
  FileEditor f;
  test::put_file(f.d / "v", "view\n");
  f.command("view-file", "v\r");
  EXPECT_EQ(f.t.buffer()->name, "v");
  EXPECT_TRUE(f.t.buffer()->flags & BF_READONLY);
  f.t.type("x");
  EXPECT_EQ(test::joined_lines(f.t.buffer()), "view\n");
}

// insert-file puts the file's bytes exactly at the point: point before them,
// mark after them, the lines marked as touched.
TEST(Visit, InsertFile) {
  // In the first case "X\nY" goes in at `ab|c`: X joins the text before the point and Y the text
  // after it, giving lines `abX` and `Yc`, with the point still after `ab` and the mark after Y.
  struct Case {
    const char* before;
    std::string file;
    const char* after;  // point '|' and mark '^'
  } cases[] = {
      {"ab|c\n", "X\nY", "ab|X\nY^c\n"},
      {"ab|c\n", "X\n", "ab|X\n^c\n"},
      {"ab|c\n", "", "ab|^c\n"},
      {"|abc\n", "X\nY\n", "|X\nY\n^abc\n"},
      {"abc|\n", "X", "abc|X^\n"},
      {"one\ntwo\n|", "X\n", "one\ntwo\n|X\n^\n"},
  };
  for (const auto& c : cases) {
    FileEditor f;
    test::put_file(f.d / "ins", c.file);
    f.t.load(c.before);
    f.run("C-x i", "ins\r");
    EXPECT_EQ(f.t.state('|', '^'), c.after) << c.before << " + " << testing::PrintToString(c.file);
    // This holds for the empty file too: inserting nothing still marks the buffer as changed.
    EXPECT_TRUE(f.t.buffer()->flags & BF_CHANGED);
    EXPECT_TRUE(f.t.window()->dotLine->flags & LINE_TOUCHED);
    f.t.keys("C-x u");
    std::string original = c.before;
    // The point marker is not buffer text, so it is removed before the comparison.
    std::erase(original, '|');
    EXPECT_EQ(f.t.text(), original) << "one undo takes the file out again";
  }
  FileEditor f;
  f.t.load("ab|c\n");
  f.run("C-x i", "missing\r");
  EXPECT_EQ(f.t.last_message(), "(File not found)");
  EXPECT_EQ(f.t.state(), "ab|c\n");
  EXPECT_FALSE(f.t.buffer()->flags & BF_CHANGED);
}

// An inserted file takes the buffer's line ends: in a buffer written with LF
// its CRs stay text, so that its lines are saved as they were; a buffer
// written with CR LF takes them off its CR LF lines.
TEST(Visit, InsertFileTakesTheBuffersLineEnds) {
  // In the last case `a` has no CR and `b` loses its own on the way in; the save then ends each
  // line with CR LF, so `a` gains one.
  struct Case {
    bool bufferCrlf;
    std::string file;
    std::string saved;
  } cases[] = {
      {false, "a\r\nb\r\n", "a\r\nb\r\nold\n"},
      {false, "a\r\nb\n", "a\r\nb\nold\n"},
      {true, "a\r\nb\r\n", "a\r\nb\r\nold\r\n"},
      {true, "a\nb\r\n", "a\r\nb\r\nold\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    FileEditor f;
    test::put_file(f.d / "ins", c.file);
    f.visit_and_change("f", c.bufferCrlf ? "old\r\n" : "old\n", "");
    // The cases mean nothing unless the visit picked the expected line-end mode, so a mismatch
    // ends the test here.
    ASSERT_EQ((f.t.buffer()->stateFlags & BF_CRLF) != 0, c.bufferCrlf);
    f.run("C-x i", "ins\r");
    f.t.keys("C-x C-s");
    EXPECT_TRUE(test::get_file(f.d / "f") == c.saved);
  }
}

TEST(Visit, InsertFileKeepsOtherWindowsOnTheirText) {
  FileEditor f;
  test::put_file(f.d / "ins", "1\n2\n");
  f.t.load("first\nab|cd\nlast\n");
  f.t.keys("C-x 2");
  // After the split there are two windows: if the list head is the selected one, the other is
  // next, otherwise it is the head.
  EditorWindow* other = f.t.editor().text.wheadp == f.t.window() ? f.t.window()->next : f.t.editor().text.wheadp;
  ASSERT_EQ(other->buffer, f.t.buffer());
  other->dotLine = f.t.window()->dotLine;
  other->dotOffset = 3;  // on the 'd'
  f.run("C-x i", "ins\r");
  EXPECT_EQ(test::joined_lines(f.t.buffer()), "first\nab1\n2\ncd\nlast");
  // Reads the text from the other window's dot onward, so the check doesn't depend on which line
  // object holds `cd`. The offset must drop from 3 in `abcd` to 1 in `cd` to stay on the `d`.
  std::string rest(reinterpret_cast<const char*>(other->dotLine->text()) + other->dotOffset,
                   static_cast<size_t>(other->dotLine->used - other->dotOffset));
  EXPECT_EQ(rest, "d");
}

TEST(Visit, ReadOnlyBufferRefusesInsert) {
  FileEditor f;
  test::put_file(f.d / "ins", "x\n");
  f.t.load("abc|\n");
  f.t.buffer()->flags |= BF_READONLY;
  f.run("C-x i", "ins\r");
  EXPECT_EQ(f.t.last_message(), "Readonly buffer.");
  EXPECT_EQ(f.t.text(), "abc\n");
}

TEST(Visit, FindAllFiles) {
  FileEditor f;
  test::put_file(f.d / "a.c", "a\n");
  test::put_file(f.d / "b.c", "b\n");
  test::put_file(f.d / "c.h", "c\n");
  // A directory whose name fits the pattern must be skipped, hence two files read and not three.
  std::filesystem::create_directory(f.d / "d.c");
  f.command("find-all-files", "*.c\r");
  EXPECT_EQ(f.t.last_message(), "Read 2 files.");
  EXPECT_NE(buffer_find("a.c", false), nullptr);
  EXPECT_NE(buffer_find("b.c", false), nullptr);
  EXPECT_EQ(buffer_find("c.h", false), nullptr);

  f.command("find-all-files", "*.none\r");
  auto& m = f.t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "(File not found)"), m.end());
  // A pattern without matches is taken as a plain name, leaving an empty buffer called after it.
  EXPECT_EQ(f.t.buffer()->name, "*.none");
  EXPECT_EQ(line_count(f.t.buffer()), 0);
}

TEST(Visit, BufferNames) {
  test::TestEditor t;
  EXPECT_EQ(make_buffer_name("/x/y/notes.txt"), "notes.txt");
  buffer_find("notes.txt", true);
  buffer_find("notes.txt<2>", true);
  // The plain name and `<2>` are both taken, so the first free number is 3.
  EXPECT_EQ(make_buffer_name("/z/notes.txt"), "notes.txt<3>");
  Buffer* self = buffer_find("notes.txt", false);
  EXPECT_EQ(make_buffer_name("/z/notes.txt", self), "notes.txt") << "a buffer keeps its own name";
}

}  // namespace
}  // namespace quern
