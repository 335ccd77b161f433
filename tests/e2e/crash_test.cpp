// The real editor killed with SIGKILL after an autosave, and started again:
// the journal lists the file and recover-all-files brings the edits back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/tmux_session.h"
#include "files/file_support.h"

namespace quern {
namespace {

template <typename F>
bool within_seconds(int seconds, F check) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The mode line of `name` on the screen, or "".
std::string mode_line_of(const std::string& screen, const std::string& name) {
  std::istringstream in(screen);
  std::string line;
  while (std::getline(in, line))
    if (line.size() > 5 && line.compare(5, name.size() + 3, name + "   ") == 0) return line;
  return {};
}

TEST(CrashE2E, KilledAfterAutosaveThenRecovered) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  const std::string file = dir / "main.c";
  const std::string original = "int main() { return 0; }\n";
  test::put_file(file, original);
  // A one-second interval from the startup file; the first editor writes its
  // process id so that exactly it can be killed.
  std::ofstream(dir / "run.sh") << "printf 'set-autosave-inc 1\\n' > \"$QNHOME/quern.st\"\n"
                                << "cd '" << dir.dir() << "'\n"
                                << "sh -c 'echo $$ > pid; exec " << QUERN_WQRN << " -nw main.c'\n"
                                << "exec " << QUERN_WQRN << " -nw\n";
  test::TmuxSession s("sh '" + dir / "run.sh" + "'", 100, 30);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("main.c")) << s.screen();
  s.send_literal("/* typed before the crash */");
  ASSERT_TRUE(within_seconds(10, [&] {
    return test::get_file(dir / "main.%%c") == "/* typed before the crash */" + original;
  })) << s.screen();

  pid_t pid = static_cast<pid_t>(std::stol(test::get_file(dir / "pid")));
  ASSERT_GT(pid, 1);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);

  ASSERT_TRUE(s.wait_for("Continue to log all changed files? (y or n)", 10000)) << s.screen();
  EXPECT_NE(s.screen().find("\n " + file + "\n"), std::string::npos) << "the journal lists the file\n" << s.screen();
  EXPECT_EQ(test::get_file(file), original) << "the file itself was never written";
  s.send("y");
  s.send("M-x");
  s.send_literal("recover-all-files");
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("/* typed before the crash */int main()")) << s.screen();
  std::string mode = mode_line_of(s.screen(), "main.c");
  EXPECT_EQ(mode.substr(0, 2), "-*") << "recovered and modified\n" << s.screen();

  s.send("C-x C-s");
  ASSERT_TRUE(within_seconds(5, [&] { return test::get_file(file) == "/* typed before the crash */" + original; }))
      << s.screen();
  s.send("C-x C-c");
  ASSERT_TRUE(s.wait_exit()) << s.screen();
  EXPECT_FALSE(std::filesystem::exists(dir / "main.%%c")) << "a normal end clears the copies";
}

// A terminal that reports focus: losing it writes the copies at once, long
// before the interval.
TEST(CrashE2E, LosingTheFocusWritesTheCopies) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  test::put_file(dir / "notes", "notes\n");
  test::TmuxSession s("sh -c 'printf \"set-autosave-inc 600\\n\" > \"$QNHOME/quern.st\"; cd " + dir.dir() +
                      " && exec " + QUERN_WQRN + " -nw notes'");
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("notes   ")) << s.screen();
  s.send_literal("typed ");
  ASSERT_TRUE(s.wait_for("typed notes")) << s.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(dir / "notes.%%#")) << "not yet: the interval is ten minutes";
  s.send_literal("\x1b[O");  // the report a terminal sends when its window loses the focus
  EXPECT_TRUE(within_seconds(5, [&] { return test::get_file(dir / "notes.%%#") == "typed notes\n"; })) << s.screen();
}

// A closed terminal (SIGHUP) or a polite kill (SIGTERM) is no crash: the
// changed buffers are written to their copies first, and the journal stays.
TEST(CrashE2E, HangUpAndTermSaveFirst) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  for (int sig : {SIGHUP, SIGTERM}) {
    test::ScratchDir dir;
    test::put_file(dir / "notes", "notes\n");
    test::TmuxSession s("sh -c 'printf \"set-autosave-inc 600\\n\" > \"$QNHOME/quern.st\"; cd " + dir.dir() +
                        " && echo $$ > pid && exec " + QUERN_WQRN + " -nw notes'");
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.wait_for("notes   ")) << s.screen();
    s.send_literal("typed ");
    ASSERT_TRUE(s.wait_for("typed notes")) << s.screen();
    pid_t pid = static_cast<pid_t>(std::stol(test::get_file(dir / "pid")));
    ASSERT_EQ(::kill(pid, sig), 0);
    EXPECT_TRUE(within_seconds(5, [&] { return test::get_file(dir / "notes.%%#") == "typed notes\n"; }))
        << "signal " << sig << "\n" << s.screen();
    EXPECT_TRUE(s.wait_exit()) << "signal " << sig;
    EXPECT_EQ(test::get_file(dir / "notes"), "notes\n");
  }
}

}  // namespace
}  // namespace quern
