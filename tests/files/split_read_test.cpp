// Big files read by two threads and written with a second thread behind:
// every byte and every line end comes back as the file had it, the line
// numbers of the first jumps are right, and a failure on either thread is
// reported as one on the editor's thread would be.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/line_store.h"
#include "files/file_support.h"
#include "files/safewrite.h"
#include "files/split_read.h"
#include "files/visit.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::FileEditor;

// Past the size from which a file is read by two threads.
constexpr size_t BIG = size_t{9} << 20;

// Lines "NNNNNNN text" of varied length with line end `eol`, until `bytes`.
std::string lines_until(size_t bytes, const char* eol, size_t first = 0) {
  std::string out;
  for (size_t i = first; out.size() < bytes; ++i) {
    out += std::to_string(i);
    out.append(i % 61, static_cast<char>('a' + i % 26));
    out += eol;
  }
  return out;
}

// Visits `bytes` as a file, writes the buffer to another file and gives
// that file's bytes: the read and the write together must be exact.
std::string read_and_write_back(FileEditor& f, const std::string& bytes) {
  test::put_file(f.d / "in", bytes);
  EXPECT_EQ(visit_file("in", 0), TRUE);
  f.run("C-x C-w C-u", "out\r");  // the prompt starts with the file's name
  return test::get_file(f.d / "out");
}

int64_t lf_count(const std::string& s) { return static_cast<int64_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(SplitRead, EveryByteAndLineEndComesBack) {
  const std::string lf = lines_until(BIG, "\n");
  const std::string crlf = lines_until(BIG, "\r\n");
  const std::string crlfHalf = lines_until(BIG / 2, "\r\n");
  const std::string lfHalf = lines_until(BIG / 2, "\n", 500000);
  const struct {
    const char* name;
    std::string bytes;
    bool crlfBuffer;  // written back with CR LF
  } cases[] = {
      {"LF lines", lf, false},
      {"LF lines, no end on the last", lf + "last", false},
      {"CR LF lines", crlf, true},
      {"CR LF lines, a last line without LF but with CR", crlf + "end\r", true},
      {"CR LF, then one LF line at the very end", crlf + "x\n", false},
      {"CR LF first half, LF second half", crlfHalf + lfHalf, false},
      {"LF first half, CR LF second half", lfHalf + crlfHalf, false},
      {"one LF line first, CR LF after", "x\n" + crlf, false},
      {"a long line in the second half", lf + std::string(300000, 'L') + "\n" + lf.substr(0, 1000), false},
      {"a 3 MB line among the last", lf + std::string(size_t{3} << 20, 'L') + "\n" + lf.substr(0, 4099), false},
      {"no line end after the middle", lf.substr(0, BIG / 2 - 100) + std::string(BIG / 2 + 100, 'M'), false},
  };
  for (bool guarded : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (guarded ? ", guarded lines" : ""));
      FileEditor f;
      f.t.editor().lines.guardLines = guarded;
      EXPECT_TRUE(read_and_write_back(f, c.bytes) == c.bytes);
      Buffer* bp = f.t.buffer();
      EXPECT_EQ(static_cast<bool>(bp->stateFlags & BF_CRLF), c.crlfBuffer);
      EXPECT_EQ(line_count(bp), lf_count(c.bytes) + 1);
      EXPECT_FALSE(bp->flags & BF_READONLY);
    }
  }
}

TEST(SplitRead, TheSecondHalfIsReadByASecondThreadWhenThereIsOne) {
  FileEditor f;
  const std::string bytes = lines_until(BIG, "\n");
  EXPECT_TRUE(read_and_write_back(f, bytes) == bytes);
  // The lines of the second half are in blocks the store took over, and
  // they go back like any others.
  if (second_processor()) {
    EXPECT_GE(f.t.editor().lines.adopted_blocks(), 1u);
  }
  const size_t blocks = f.t.editor().lines.packed_blocks();
  f.t.keys("M-< C-SPC M-> C-w");
  EXPECT_LT(f.t.editor().lines.packed_blocks(), blocks);
}

// The first jumps into a freshly read file land on the right lines, and the
// numbers the buffer shows for them are right.
TEST(SplitRead, JumpsIntoABigFileFindTheirLines) {
  FileEditor f;
  std::string bytes;
  for (int i = 1; bytes.size() < BIG; ++i) bytes += "line " + std::to_string(i) + "\n";
  test::put_file(f.d / "in", bytes);
  ASSERT_EQ(visit_file("in", 0), TRUE);
  Buffer* bp = f.t.buffer();
  const int64_t n = line_count(bp) - 1;  // the empty line after the last LF
  int anchors = 0;
  for (const auto& a : bp->lines.anchors) anchors += a.line != nullptr;
  EXPECT_GE(anchors, 4) << "the read tells the buffer a few line numbers";
  for (int64_t want : {n / 2, n / 2 + 1, n / 3, 7 * n / 8, n, int64_t{1}, n / 2 - 1, n / 8 + 3}) {
    f.command("goto-line", std::to_string(want) + "\r");
    Line* lp = f.t.editor().text.curwp->dotLine;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used)),
              "line " + std::to_string(want));
    EXPECT_EQ(line_number(bp, lp), want);
  }
}

// A line over the limit in the second half stops the read where it stops a
// read by one thread: the lines before it are in, the buffer is read-only.
TEST(SplitRead, ALineOverTheLimitInTheSecondHalfStopsTheReadThere) {
  const std::string before = lines_until(BIG, "\n");
  // Over the limit by its text, or by the CR it keeps as text in a file
  // that is no CR LF file.
  for (const std::string& longLine : {std::string(5000, 'L') + "\n", std::string(1000, 'C') + "\r\n"}) {
    SCOPED_TRACE(longLine.size());
    FileEditor f;
    f.t.editor().files.lineLimit = 1000;
    test::put_file(f.d / "in", before + longLine + lines_until(1000, "\n"));
    visit_file("in", 0);
    EXPECT_TRUE(f.saw("Line is too large for this CPU architecture!"));
    Buffer* bp = f.t.buffer();
    EXPECT_TRUE(bp->flags & BF_READONLY);
    EXPECT_TRUE(test::joined_lines(bp) == before.substr(0, before.size() - 1));
  }
}

// C-g while a big file is read stops the read on the editor's thread; the
// second thread's lines are let go, never linked in.
TEST(SplitRead, QuitStopsBothThreads) {
  FileEditor f;
  f.t.editor().text.startupFinished = true;  // long loops yield only after start-up
  f.t.editor().text.yieldRate = 0;
  const std::string bytes = lines_until(BIG, "\n");
  test::put_file(f.d / "in", bytes);
  f.t.queue("C-x C-f");
  f.t.queue_typed("in\r");
  f.t.keys("C-g");
  Buffer* bp = f.t.buffer();
  EXPECT_EQ(f.t.last_message(), "Quit.");
  EXPECT_TRUE(bp->flags & BF_READONLY);
  EXPECT_GT(line_count(bp), 0);
  EXPECT_LT(line_count(bp), lf_count(bytes));
  EXPECT_TRUE(bytes.starts_with(test::joined_lines(bp)));
  EXPECT_EQ(f.t.editor().lines.adopted_blocks(), 0u);
}

// A write that fails once the second thread writes behind leaves the file
// as it was and no temporary file; the next save writes it whole.
TEST(SplitRead, AFailureWhileWritingBehindKeepsTheOldFile) {
  const std::string big = lines_until(size_t{12} << 20, "\n");
  {
    FileEditor f;
    f.t.editor().files.makeBackups = false;
    Buffer* bp = f.visit_and_change("f", big, "X");
    int writes = 0;
    f.t.editor().files.writeFault = [&writes](std::string_view, WriteStep s) {
      return s == WriteStep::Write && ++writes == 9;
    };
    f.t.keys("C-x C-s");
    EXPECT_EQ(f.t.last_message(), "Write I/O error!");
    EXPECT_GE(writes, 9);
    EXPECT_TRUE(test::get_file(f.d / "f") == big);
    EXPECT_TRUE(bp->flags & BF_CHANGED);
    EXPECT_EQ(test::dir_names(f.d.dir()), std::vector<std::string>{"f"});
    f.t.editor().files.writeFault = nullptr;
    f.t.keys("C-x C-s");
    EXPECT_TRUE(test::get_file(f.d / "f") == "X" + big);
  }
  // A real failure of the system call on the second thread: a file size
  // limit the temporary file runs into after a few megabytes.
  {
    FileEditor f;
    f.t.editor().files.makeBackups = false;
    Buffer* bp = f.visit_and_change("f", big, "X");
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = rlim_t{7} << 20;
    auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    f.t.keys("C-x C-s");
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(f.t.last_message(), "Write I/O error!");
    EXPECT_TRUE(test::get_file(f.d / "f") == big);
    EXPECT_TRUE(bp->flags & BF_CHANGED);
    EXPECT_EQ(test::dir_names(f.d.dir()), std::vector<std::string>{"f"});
  }
}

}  // namespace
}  // namespace quern
