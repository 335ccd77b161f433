// The window's event loop wakes up for the end of a background job.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "external/job.h"
#include "files/file_support.h"
#include "files/filename.h"
#include "startup/environment.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

TEST(WinJob, EndOfTheJobWakesTheWaitForInput) {
  test::WinEditor w;
  test::ScratchDir d;
  WinFrontEnd* fe = &w.fe();
  w.editor().jobs.watch = [fe](int fd, bool on) {
    if (on)
      fe->watch_descriptor(fd, [] { job_descriptor_ready(); });
    else
      fe->unwatch_descriptor(fd);
  };
  w.editor().startup.homeDir = d.dir();
  set_current_directory(d.dir());
  EditorVariables& v = editor_variables();
  v.shell = "/bin/sh";
  v.exec = "%s -c %s > %s";
  ASSERT_EQ(run_shell_job("sleep 0.3"), TRUE);
  using namespace std::chrono;
  const auto start = steady_clock::now();
  // Nothing is typed: only the job's end can end this wait early.
  while (!job_end_due() && steady_clock::now() - start < seconds(20)) fe->wait_input(10000);
  EXPECT_TRUE(job_end_due());
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 5000);
  // Served without the question (a modal box would wait for a click).
  w.editor().jobs.queryOnDone = false;
  EXPECT_TRUE(job_serve_end());
  EXPECT_EQ(w.editor().echo.messages.back(), "Quern Process finished: buffer [" + log_file_name() + "]");
  jobs_end_of_run();
}

// From the window, the shell opens in a terminal window of its own, in the
// editor's current directory, and the editor does not wait for it.
TEST(WinJob, ShellWindowOpensATerminalWindow) {
  test::WinEditor w;
  test::ScratchDir d;
  const std::string script = d / "my-terminal";
  test::put_file(script, "#!/bin/sh\npwd > started-here\n");
  chmod(script.c_str(), 0700);
  setenv("TERMINAL", script.c_str(), 1);
  set_current_directory(d.dir());
  w.type("\x1a");  // C-z
  unsetenv("TERMINAL");
  bool started = false;
  for (int i = 0; i < 300 && !started; ++i) {
    started = test::get_file(d / "started-here") == d.dir() + "\n";
    if (!started) usleep(10000);
  }
  EXPECT_TRUE(started);
  EXPECT_EQ(w.editor().echo.messages.back(), "WinExec: " + script);
}

}  // namespace
}  // namespace quern
