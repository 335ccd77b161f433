// The print commands on the headless front end, whose printer keeps the
// pages it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "files/file_support.h"
#include "frontend/input_queue.h"
#include "startup/startup.h"

namespace quern {
namespace {

// Runs the print commands from the keyboard side and reads back the jobs that reached the headless
// printer. The fixture sets a page size and the current window's print options before a test loads
// its text; tests that need other options overwrite them before the command runs. What the printer
// answers is scripted through printAnswer, so errors and cancelling can be played without a
// device. Most checks look at the last job's title, printer choice and pages, and the failure
// cases look at beeps and message boxes instead.
struct PrintEditor : test::FileEditor {
  PrintEditor() {
    // A small page: margin 1, header on row 1, text from row 3.
    t.fe().printPage = {12, 200};
    // Header kind, layout, line numbers, font and margin, in that order. The 200 columns set above
    // leave room for a full path in the header line.
    t.editor().window.print = {1, 0, 0, 0, 1};
  }
  // The check only records a failure and back() needs a job to exist, so tests assert the number
  // of jobs before they call this. ASSERT cannot be used here, because it returns from the
  // function without a value.
  const HeadlessFrontEnd::PrintedJob& job() {
    EXPECT_FALSE(t.fe().printed.empty());
    return t.fe().printed.back();
  }
};

// Title and header both carry the full path, not just the file's own name. The newline that ends
// the file adds no fourth text row.
TEST(Print, BufferPrintsEveryLineUnderItsFileName) {
  PrintEditor p;
  p.visit_and_change("notes.txt", "one\ntwo\nthree\n", "");
  p.command("print-buffer");
  ASSERT_EQ(p.t.fe().printed.size(), 1u);
  const std::string name = p.d / "notes.txt";
  EXPECT_EQ(p.job().title, name);
  EXPECT_FALSE(p.job().defaultPrinter);
  EXPECT_EQ(p.job().pages, (std::vector<PrintPage>{{"", "  " + name + " 1", "", " one", " two", " three"}}));
}

TEST(Print, HeaderKindsNameTheDocument) {
  const struct {
    int kind;
    const char* title;
  } cases[] = {{0, ""}, {1, "(No File Name)"}, {2, "*scratch*"}};
  // A new editor for each kind keeps the job count at one. The text has no file, so kind 1 falls
  // back to the placeholder, while kind 2 takes the buffer's name.
  for (const auto& c : cases) {
    PrintEditor p;
    p.t.editor().window.print[0] = c.kind;
    p.t.load("text\n");
    p.command("print-buffer");
    ASSERT_EQ(p.t.fe().printed.size(), 1u) << c.kind;
    EXPECT_EQ(p.job().title, c.title);
    EXPECT_EQ(p.job().pages[0].back(), " text") << c.kind;
  }
}

TEST(Print, RegionPrintsWholeLinesFromMarkToPoint) {
  PrintEditor p;
  // No header, but line numbers and the display font. Numbers count the printed lines, so the
  // buffer's second line prints as 1.
  p.t.editor().window.print = {0, 0, 1, 1, 1};
  p.t.load("first\nsec^ond\nthird\nfou|rth\nfifth\n", '|', '^');
  p.command("print-region");
  ASSERT_EQ(p.t.fe().printed.size(), 1u);
  EXPECT_TRUE(p.job().displayFont);
  EXPECT_EQ(p.job().pages, (std::vector<PrintPage>{{"", " 1    second", " 2    third", " 3    fourth"}}));

  PrintEditor none;
  none.t.load("no mark|\n");
  none.command("print-region");
  EXPECT_TRUE(none.t.fe().printed.empty());
  EXPECT_EQ(none.t.last_message(), "No mark in this window");
}

TEST(Print, FilePrintsOnTheDefaultPrinter) {
  PrintEditor p;
  test::put_file(p.d / "list.txt", "alpha\n");
  p.command("print-file", "list.txt\r");
  ASSERT_EQ(p.t.fe().printed.size(), 1u);
  EXPECT_TRUE(p.job().defaultPrinter);
  EXPECT_EQ(p.job().pages[0].back(), " alpha");
  EXPECT_EQ(p.t.buffer()->name, "list.txt");

  // print-file-exit ends the editor after printing, and only then.
  PrintEditor q;
  test::put_file(q.d / "list.txt", "alpha\n");
  // The same editor is used for both attempts: the printer first fails and the quit flag must stay
  // 0, then it succeeds and the flag must be set.
  q.t.fe().printAnswer = PrintResult::Error;
  q.command("print-file-exit", "list.txt\r");
  EXPECT_EQ(q.t.editor().dispatch.quitFlag, 0);
  q.t.fe().printAnswer = PrintResult::Printed;
  q.command("print-file-exit", "list.txt\r");
  EXPECT_NE(q.t.editor().dispatch.quitFlag, 0);
}

TEST(Print, FailuresAreReportedAndFail) {
  const struct {
    PrintResult answer;
    std::string header;
    const char* box;  // null: nothing shown
  } cases[] = {
      {PrintResult::Error, "b", "Can't print 'b'; Windows print driver returned an error."},
      {PrintResult::Cancelled, "b", nullptr},
      {PrintResult::Printed, std::string(250, 'n'), "Internal error - unable to print!"},
  };
  for (const auto& c : cases) {
    PrintEditor p;
    // Header kind 2 makes the buffer's name the title, which is how 'b' gets into the message. In
    // the last row the printer would accept the job, but 250 characters do not fit on 200 columns,
    // so the layout refuses before anything is printed.
    p.t.editor().window.print[0] = 2;
    p.t.buffer()->name = c.header;
    p.t.fe().printAnswer = c.answer;
    const int beeps = p.t.beeps();
    p.command("print-buffer");
    EXPECT_TRUE(p.t.fe().printed.empty());
    EXPECT_GT(p.t.beeps(), beeps) << "the command failed";
    if (c.box)
      EXPECT_EQ(p.t.fe().boxes, std::vector<std::string>{c.box});
    else
      EXPECT_TRUE(p.t.fe().boxes.empty());
  }
}

// Started with -p: every file named is printed once, then the editor ends.
TEST(Print, PrintModePrintsEveryFileAndEnds) {
  PrintEditor p;
  test::put_file(p.d / "one", "1\n");
  test::put_file(p.d / "two", "2\n");
  const char* home = std::getenv("QNHOME");
  // Copied at once, because a later setenv may invalidate the pointer from getenv. Afterwards the
  // pointer is only tested for null, to tell a variable that was unset from one that was empty.
  const std::string oldHome = home ? home : "";
  setenv("QNHOME", p.d.dir().c_str(), 1);
  startup_begin({"-p", "one", "two"});
  // Input left pending by one startup step is run until the editor is idle before the next step
  // starts.
  while (run_startup_step())
    if (input_pending()) p.t.run_until_idle();
  if (home)
    setenv("QNHOME", oldHome.c_str(), 1);
  else
    unsetenv("QNHOME");
  std::vector<std::string> titles;
  for (const auto& job : p.t.fe().printed) titles.push_back(job.title);
  // Sorted so that the order of printing does not matter, while a file printed twice or left out
  // still fails the comparison.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{p.d / "one", p.d / "two"}));
  EXPECT_NE(p.t.editor().dispatch.quitFlag, 0);
}

}  // namespace
}  // namespace quern
