// Printing through lp, with a stand-in lp on PATH that records what it was
// given: the terminal and batch runs print this way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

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
  EXPECT_EQ(pages_as_text({{"a", ""}, {"", "b"}}), "a\n\n\f\nb\n");
  EXPECT_EQ(pages_as_text({{}}), "");
  EXPECT_EQ(lp_arguments("", "/tmp/x/print.txt"), (std::vector<std::string>{"lp", "/tmp/x/print.txt"}));
  EXPECT_EQ(lp_arguments("-o x;$(rm)", "/tmp/x/print.txt"),
            (std::vector<std::string>{"lp", "-t", "-o x;$(rm)", "/tmp/x/print.txt"}));
}

TEST(LpPrint, LpGetsAPrivateFileByArgumentListAndItIsRemovedAfter) {
  StandIn lp("lp");
  PathScope path(lp.bin());
  const std::string title = "my notes; $(touch '" + lp.d / "owned" + "')";
  EXPECT_EQ(print_with_lp(job_of({{"", " one"}, {"", " two"}}, title)), PrintResult::Printed);
  const std::vector<std::string> args = lp.args();
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "-t");
  EXPECT_EQ(args[1], title);
  EXPECT_EQ(args[2].front(), '/');
  EXPECT_EQ(test::get_file(lp.d / "text"), "\n one\n\f\n two\n");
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
  std::remove((lp.d / "args").c_str());
  EXPECT_EQ(print_with_lp(failing), PrintResult::Stopped);
  EXPECT_EQ(test::get_file(lp.d / "args"), "");
}

struct BatchRun {
  int status = -1;
  std::string err;
};

BatchRun run_batch(const test::ScratchDir& dir, const std::string& path, const std::string& args) {
  const std::string errFile = dir / ".stderr";
  const std::string cmd = "cd '" + dir.dir() + "' && PATH='" + path + "' QNHOME='" + dir.dir() +
                          "' DISPLAY= WAYLAND_DISPLAY= '" + std::string(QUERN_WQRN) + "' --batch " + args +
                          " </dev/null >/dev/null 2>'" + errFile + "'";
  BatchRun r;
  const int raw = std::system(cmd.c_str());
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
  EXPECT_EQ(test::get_file(lp.d / "text"), "\n\n  " + name + " 1\n\n  first\n          second\n");

  test::ScratchDir empty;
  r = run_batch(lp.d, empty.dir(), "a.txt -x print-buffer");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Can't print '" + name + "'; Windows print driver returned an error."), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace quern
