#include <gtest/gtest.h>

#include <unistd.h>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/line.h"
#include "files/file_support.h"
#include "files/fileio.h"
#include "files/visit.h"
#include "support/harness.h"

namespace quern {
namespace {

void visit(test::TestEditor& t, std::string_view name) {
  t.queue("C-x C-f");
  t.type(std::string(name) + "\r");
}

// Line ends as read: LF or CR LF end a line. A buffer writes CR LF only when
// every line of its file ended in CR LF (the last may have no end); in any
// other file a CR is text, so that every file is saved back byte for byte,
// also after an edit that was taken back.
TEST(FileRead, LineEndsRoundTripByteForByte) {
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  struct Case {
    std::string bytes;
    int64_t lines;
    const char* message;
    bool crlf;
    std::string firstLine;  // as the buffer holds it
  };
  const std::vector<Case> cases = {
      {"", 1, "Read 0 lines", false, ""},
      {"\n", 2, "(Read 1 line)", false, ""},
      {"a\nb\n", 3, "Read 2 lines", false, "a"},
      {"a\nb", 2, "(Read 1 line)", false, "a"},
      {"a\r\nb\r\n", 3, "Read 2 lines", true, "a"},
      {"a\r\nb", 2, "(Read 1 line)", true, "a"},
      {"a\r\nb\r", 2, "(Read 1 line)", true, "a"},
      {"\r\n\r\n", 3, "Read 2 lines", true, ""},
      // CR LF first, then LF alone: no CR LF file; its CRs are text.
      {"a\r\nb\n", 3, "Read 2 lines", false, "a\r"},
      {"a\r\nb\r\nc\r\nd\n", 5, "Read 4 lines", false, "a\r"},
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 3, "Read 2 lines", false, "\x89PNG\r"},
      // LF first, then CR LF: the CR LF lines keep their CR.
      {"a\nb\r\n", 3, "Read 2 lines", false, "a"},
      {"a\nb\r\nc\nd\r\n", 5, "Read 4 lines", false, "a"},
      // Lone CRs are text wherever they are.
      {"a\rb\n", 2, "(Read 1 line)", false, "a\rb"},
      {"x\r", 1, "Read 0 lines", false, "x\r"},
      {"\r\r\r", 1, "Read 0 lines", false, "\r\r\r"},
      {"a\r\r\nb", 2, "(Read 1 line)", true, "a\r"},
      {"a\rb\r\nc\n", 3, "Read 2 lines", false, "a\rb\r"},
      {std::string("nul\0\xff\x80 bytes\n", 14), 2, "(Read 1 line)", false, std::string("nul\0\xff\x80 bytes", 12)},
      {std::string("\0\r\n\0", 4), 2, "(Read 1 line)", true, std::string("\0", 1)},
      {everyByte + everyByte, 3, "Read 2 lines", false, everyByte.substr(0, 10)},
      {std::string(300000, 'q') + "\nz", 2, "(Read 1 line)", false, std::string(300000, 'q')},
      // A line longer than the reader's blocks, in a block of its own.
      {std::string(2500000, 'w') + "\r\nz", 2, "(Read 1 line)", true, std::string(2500000, 'w')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "file " << testing::PrintToString(c.bytes.substr(0, 20)));
    test::FileEditor f;
    test::TestEditor& t = f.t;
    test::put_file(f.d / "in.txt", c.bytes);
    visit(t, "in.txt");
    Buffer* bp = t.buffer();
    EXPECT_EQ(bp->name, "in.txt");
    EXPECT_EQ(bp->fileName, f.d / "in.txt");
    EXPECT_EQ(line_count(bp), c.lines);
    EXPECT_EQ(t.last_message(), c.message);
    EXPECT_EQ((bp->stateFlags & BF_CRLF) != 0, c.crlf);
    EXPECT_FALSE(bp->flags & (BF_CHANGED | BF_READONLY));
    EXPECT_EQ(t.window()->dotLine, bp->headerLine->next);
    EXPECT_EQ(t.window()->dotOffset, 0);
    EXPECT_TRUE(line_string(bp->headerLine->next) == c.firstLine);
    for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next)
      EXPECT_FALSE(lp->flags & LINE_TOUCHED) << "lines read into an empty buffer are not touched";
    t.queue("C-x C-w C-u");  // the prompt starts with the buffer's file name
    t.type("out.txt\r");
    EXPECT_EQ(t.last_message(), "Wrote " + f.d / "out.txt");
    EXPECT_TRUE(test::get_file(f.d / "out.txt") == c.bytes);
    // An edit taken back, then a save over the file itself.
    t.keys("M-< x DEL M->");
    t.type("y");
    t.keys("DEL C-x C-s");
    EXPECT_EQ(t.last_message(), "Wrote " + f.d / "out.txt");
    EXPECT_TRUE(test::get_file(f.d / "out.txt") == c.bytes);
  }
}

// Lines that run over the ends of the reader's blocks arrive whole.
TEST(FileRead, BigFileRoundTripsByteForByte) {
  test::TestEditor t;
  test::ScratchDir d;
  t.editor().files.currentDirectory = d.dir();
  std::string bytes;
  uint32_t seed = 12345;
  while (bytes.size() < (size_t{3} << 20)) {
    seed = seed * 1103515245 + 12345;
    bytes.append((seed >> 16) % 300, static_cast<char>('a' + (seed >> 8) % 26));
    if (bytes.size() > (size_t{1} << 20) && bytes.size() < (size_t{1} << 20) + 400) bytes.append(size_t{1} << 20, 'L');
    bytes += '\n';
  }
  test::put_file(d / "big.txt", bytes);
  visit(t, "big.txt");
  EXPECT_TRUE(test::joined_lines(t.buffer()) == bytes);
  t.queue("C-x C-w C-u");
  t.type("copy.txt\r");
  EXPECT_TRUE(test::get_file(d / "copy.txt") == bytes);
}

// A read that stops early keeps what it read, reports failure and leaves the
// buffer read-only, so that the part cannot be saved over the whole.
TEST(FileRead, LineOverTheLimitStopsTheRead) {
  test::TestEditor t;
  test::ScratchDir d;
  t.editor().files.currentDirectory = d.dir();
  t.editor().files.lineLimit = 16;
  const std::string bytes = "short\n" + std::string(16, 'k') + "\n" + std::string(17, 'x') + "\nafter\n";
  test::put_file(d / "f", bytes);
  EXPECT_EQ(visit_file("f", 0), FALSE);
  Buffer* bp = t.buffer();
  EXPECT_EQ(test::joined_lines(bp), "short\n" + std::string(16, 'k'));
  EXPECT_EQ(t.last_message(), "Line is too large for this CPU architecture!");
  EXPECT_TRUE(bp->flags & BF_READONLY);
  EXPECT_FALSE(bp->flags & BF_CHANGED);
  t.keys("C-x C-s");
  EXPECT_EQ(t.last_message(), "(No changes need to be saved)");
  EXPECT_EQ(test::get_file(d / "f"), bytes) << "the file on disk is untouched";
}

TEST(FileRead, QuitWhileReadingStopsTheRead) {
  test::TestEditor t;
  test::ScratchDir d;
  t.editor().files.currentDirectory = d.dir();
  t.editor().text.startupFinished = true;  // long loops yield only after start-up
  t.editor().text.yieldRate = 0;
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += "line\n";
  test::put_file(d / "f", bytes);
  t.queue("C-x C-f");
  t.queue_typed("f\r");
  t.keys("C-g");
  Buffer* bp = t.buffer();
  EXPECT_EQ(bp->fileName, d / "f");
  EXPECT_LT(line_count(bp), 100);
  EXPECT_GT(line_count(bp), 0);
  EXPECT_TRUE(bp->flags & BF_READONLY);
  EXPECT_EQ(t.last_message(), "Quit.");
}

TEST(FileRead, FilesThatCannotBeRead) {
  test::TestEditor t;
  test::ScratchDir d;
  t.editor().files.currentDirectory = d.dir();
  std::filesystem::create_directory(d / "sub");
  visit(t, "sub");
  EXPECT_EQ(t.buffer()->name, d / "sub/") << "a directory goes to dired";

  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  test::put_file(d / "secret", "text\n");
  std::filesystem::permissions(d / "secret", std::filesystem::perms::none);
  visit(t, "../secret");  // the current directory followed dired into sub/
  EXPECT_EQ(t.last_message(), "File read error") << "an unreadable file is no new file";
  EXPECT_TRUE(t.buffer()->flags & BF_READONLY);
}

// The scratch reader of command files: whole lines, CR LF taken off, a line
// over the limit cut with a message.
TEST(FileRead, WholeFileIntoAScratchBuffer) {
  test::TestEditor t;
  test::ScratchDir d;
  test::put_file(d / "cmds", "one\r\n" + std::string(500, 'w') + "\nlast");
  Buffer* bp = buffer_find("scratch-read", true);
  EXPECT_EQ(read_file_to_buffer(bp, d / "cmds"), FILE_OK);
  EXPECT_EQ(test::joined_lines(bp), "one\n" + std::string(500, 'w') + "\nlast");
  EXPECT_EQ(bp->fileName, d / "cmds");

  EXPECT_EQ(read_file_to_buffer(bp, d / "cmds", true), FILE_OK);
  EXPECT_EQ(line_count(bp), 4) << "the old text goes, an empty line comes first";

  t.editor().files.lineLimit = 100;
  EXPECT_EQ(read_file_to_buffer(bp, d / "cmds"), FILE_LONG_LINE);
  EXPECT_EQ(test::joined_lines(bp), "one\n" + std::string(100, 'w'));
  EXPECT_EQ(t.last_message(), "Long line in file " + d / "cmds" + " - data lost!");
  EXPECT_EQ(read_file_to_buffer(bp, d / "none"), FILE_NOT_FOUND);
}

}  // namespace
}  // namespace quern
