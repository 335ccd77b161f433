// Printing through lp, with a stand-in lp on PATH that records what it was
// given: the terminal and batch runs print this way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "edit/print.h"
#include "external/lp_print.h"
#include "external/standin.h"
#include "files/file_support.h"

namespace quern {
namespace {

using test::PathScope;
using test::StandIn;

PrintJob job_of(std::vector<PrintPage> pages, std::string title) {
  PrintJob job;
  job.title = std::move(title);
  job.layout = [pages](PageSize size, std::vector<PrintPage>& out) {
    EXPECT_EQ(size.rows, LP_TEXT_PAGE.rows);
    EXPECT_EQ(size.cols, LP_TEXT_PAGE.cols);
    out = pages;
    return true;
  };
  return job;
}

TEST(LpPrint, PagesBecomeTextWithFormFeeds) {
  // Each row ends in a newline and the form feed stands only between pages: {"a", ""} gives
  // "a\n\n", then comes "\f", then {"", "b"} gives "\nb\n".
  EXPECT_EQ(pages_as_text({{"a", ""}, {"", "b"}}), "a\n\n\f\nb\n");
  EXPECT_EQ(pages_as_text({{}}), "");
  EXPECT_EQ(lp_arguments("", "/tmp/x/print.txt"), (std::vector<std::string>{"lp", "/tmp/x/print.txt"}));
  // A title brings -t with it and stays one argument, so "-o x" inside it can't turn into an
  // option of its own.
  EXPECT_EQ(lp_arguments("-o x;$(rm)", "/tmp/x/print.txt"),
            (std::vector<std::string>{"lp", "-t", "-o x;$(rm)", "/tmp/x/print.txt"}));
}

TEST(LpPrint, LpGetsAPrivateFileByArgumentListAndItIsRemovedAfter) {
  StandIn lp("lp");
  PathScope path(lp.bin());
  const std::string title = "my notes; $(touch '" + lp.d / "owned" + "')";
  EXPECT_EQ(print_with_lp(job_of({{"", " one"}, {"", " two"}}, title)), PrintResult::Printed);
  const std::vector<std::string> args = lp.args();
  // The script records "$@", which leaves out the program name: the four entries of lp_arguments
  // arrive as three, with -t at index 0.
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "-t");
  EXPECT_EQ(args[1], title);
  EXPECT_EQ(args[2].front(), '/');
  EXPECT_EQ(test::get_file(lp.d / "text"), "\n one\n\f\n two\n");
  // The script names the file first and its directory second, hence 600 before 700.
  EXPECT_EQ(test::get_file(lp.d / "modes"), "600\n700\n");
  struct stat st;
  EXPECT_NE(stat(args[2].c_str(), &st), 0) << "the print file is gone";
  EXPECT_NE(stat(args[2].substr(0, args[2].rfind('/')).c_str(), &st), 0) << "and its directory";
  EXPECT_NE(stat((lp.d / "owned").c_str(), &st), 0) << "no shell read the title";
}

TEST(LpPrint, NoLpOrARefusedJobIsAnError) {
  StandIn lp("lp");
  {
    test::ScratchDir empty;
    PathScope path(empty.dir());
    EXPECT_EQ(print_with_lp(job_of({{"x"}}, "t")), PrintResult::Error);
  }
  PathScope path(lp.bin());
  setenv("STANDIN_EXIT", "1", 1);
  EXPECT_EQ(print_with_lp(job_of({{"x"}}, "t")), PrintResult::Error);
  unsetenv("STANDIN_EXIT");
  // A layout that fails was reported by it; lp is not run.
  PrintJob failing = job_of({}, "t");
  failing.layout = [](PageSize, std::vector<PrintPage>&) { return false; };
  // The refused job above did run lp and left this file; without removing it, the empty read below
  // would prove nothing.
  std::remove((lp.d / "args").c_str());
  EXPECT_EQ(print_with_lp(failing), PrintResult::Stopped);
  EXPECT_EQ(test::get_file(lp.d / "args"), "");
}

// The pid a stand-in wrote into `file`, once it is there.
pid_t pid_in(const std::string& file) {
  // Waits up to 5 seconds (500 times 10 ms). The shell creates the file before echo fills it, so
  // only a closing newline shows that the number is complete. A timeout gives -1, which the
  // caller's ASSERT_GT catches.
  for (int i = 0; i < 500; ++i) {
    const std::string text = test::get_file(file);
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::atol(text.c_str()));
    usleep(10 * 1000);
  }
  return -1;
}

// Gone, or a zombie nobody collected yet: it runs no more.
bool has_ended(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    const std::string stat = test::get_file("/proc/" + std::to_string(pid) + "/stat");
    // The command name in parentheses may itself hold spaces or a ')', so the last one counts. In
    // "123 (sleep) Z 1" it is at 10 and the state letter at 12.
    const size_t paren = stat.rfind(')');
    if (stat.empty() || (paren != std::string::npos && stat.substr(paren + 2, 1) == "Z")) return true;
    usleep(10 * 1000);
  }
  return false;
}

// A print scheduler that hangs: C-g ends lp (and what it started) and says
// so; the wait never blocks the editor.
TEST(LpPrint, CtrlGEndsAHangingLp) {
  test::ScratchDir d;
  mkdir((d / "bin").c_str(), 0700);
  const std::string script = d / "bin/lp";
  test::put_file(script, "#!/bin/sh\n/bin/sleep 30 &\necho $! > '" + d / "sleeper" + "'\nwait\n");
  chmod(script.c_str(), 0700);
  PathScope path(d / "bin");
  test::TestEditor t;
  t.load("one line\n");
  t.fe().printer = print_with_lp;
  // C-g comes once lp is well under way, while the editor waits for it.
  t.fe().onIdle = [&] {
    // A filled pid file shows that the child has started; the empty queue check keeps a second C-g
    // from piling up behind one not yet taken.
    if (!test::get_file(d / "sleeper").empty() && t.editor().queues.input.empty()) t.queue("C-g");
  };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(print_buffer(0, 1), FALSE);
  // Well under the 30 seconds of the sleep, so the call can't have waited it out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(t.editor().queues.input.empty()) << "the C-g was taken";
  EXPECT_EQ(t.last_message(), "Printing stopped: lp was ended before it finished.");
  EXPECT_TRUE(t.fe().boxes.empty()) << "no printer error on top of it";
  const pid_t sleeper = pid_in(d / "sleeper");
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(has_ended(sleeper)) << "lp's own child went with it";
  // The pid file is still there, so the hook would queue a C-g during the next print too and stop
  // it.
  t.fe().onIdle = nullptr;

  // Without a C-g the wait is the same as ever: lp's answer decides.
  StandIn lp("lp");
  PathScope standIn(lp.bin());
  setenv("STANDIN_SLEEP", "1", 1);
  EXPECT_EQ(print_buffer(0, 1), TRUE);
  unsetenv("STANDIN_SLEEP");
  EXPECT_EQ(test::get_file(lp.d / "args").empty(), false);
}

struct BatchRun {
  int status = -1;
  std::string err;
};

// The shell splits args into words, while the paths stand in single quotes and so must not contain
// one. The assignments hold for this one command and leave the test's own PATH alone.
BatchRun run_batch(const test::ScratchDir& dir, const std::string& path, const std::string& args) {
  const std::string errFile = dir / ".stderr";
  const std::string cmd = "cd '" + dir.dir() + "' && PATH='" + path + "' QNHOME='" + dir.dir() +
                          "' DISPLAY= WAYLAND_DISPLAY= '" + std::string(QUERN_WQRN) + "' --batch " + args +
                          " </dev/null >/dev/null 2>'" + errFile + "'";
  BatchRun r;
  const int raw = std::system(cmd.c_str());
  // A run that a signal ended has no exit status and stays at -1, which matches neither expected
  // value.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = test::get_file(errFile);
  return r;
}

TEST(LpPrint, BatchRunPrintsThroughLp) {
  StandIn lp("lp");
  test::put_file(lp.d / "a.txt", "first\n\tsecond\n");
  BatchRun r = run_batch(lp.d, lp.bin(), "a.txt -x print-buffer");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string name = lp.d / "a.txt";
  EXPECT_EQ(lp.args()[1], name);
  // The tab reaches column 8 and the left margin adds 2, which makes the 10 spaces before
  // "second".
  EXPECT_EQ(test::get_file(lp.d / "text"), "\n\n  " + name + " 1\n\n  first\n          second\n");

  test::ScratchDir empty;
  r = run_batch(lp.d, empty.dir(), "a.txt -x print-buffer");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Can't print '" + name + "'; Windows print driver returned an error."), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace quern
