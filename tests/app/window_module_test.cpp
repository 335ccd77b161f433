// The window code is a module that wqrn loads only to open a window: batch
// and terminal starts never map Qt, and a module that cannot be loaded sends
// the editor to the terminal with the reason on stderr.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "files/file_support.h"

namespace quern {
namespace {

struct ProgramRun {
  int status = -1;
  std::string err;
};

// Runs `program` in `dir` (also its home) with `args` (already shell-quoted),
// `env` set before it and no terminal; its status and stderr.
ProgramRun run_program(const test::ScratchDir& dir, const std::string& program, const std::string& env,
                       const std::string& args) {
  const std::string errFile = dir / ".stderr";
  const std::string cmd = "cd '" + dir.dir() + "' && QNHOME='" + dir.dir() + "' " + env + " '" + program + "' " +
                          args + " </dev/null >/dev/null 2>'" + errFile + "'";
  ProgramRun r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = test::get_file(errFile);
  std::remove(errFile.c_str());
  return r;
}

TEST(WindowModule, BatchAndTerminalStartsLoadNoQt) {
  test::ScratchDir d;
  test::put_file(d / "f.txt", "text\n");
  struct Case {
    const char* what;
    const char* env;
    const char* args;
  } cases[] = {
      {"batch with a display", "DISPLAY=:0", "--batch f.txt"},
      {"-nw with a display", "DISPLAY=:0", "-nw f.txt"},
      {"no display", "DISPLAY= WAYLAND_DISPLAY=", "f.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The loader names every object it maps.
    const ProgramRun r = run_program(d, QUERN_WQRN, std::string("LD_DEBUG=files ") + c.env, c.args);
    ASSERT_NE(r.err.find("libstdc++"), std::string::npos) << "no loader trace:\n" << r.err;
    EXPECT_EQ(r.err.find("libQt6"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("quern-window"), std::string::npos) << r.err;
  }
}

#ifdef QUERN_HAVE_WINDOW
// A copy of wqrn in bin/ of a directory of its own looks for the module beside
// it and in lib/quern/ next to bin/ (an installed layout), never in the
// current directory. A display on another host is taken on trust, so a window
// is tried without any X server.
TEST(WindowModule, AModuleThatCannotLoadSendsTheEditorToTheTerminal) {
  test::ScratchDir d;
  std::filesystem::create_directories(d / "bin");
  std::filesystem::create_directories(d / "lib/quern");
  const std::string program = d / "bin/wqrn";
  std::filesystem::copy_file(QUERN_WQRN, program);
  test::put_file(d / "f.txt", "text\n");
  test::put_file(d / "quern-window.so", "not a shared object, in the current directory");
  const std::string beside = d / "bin/quern-window.so";
  const std::string installed = d / "bin/../lib/quern/quern-window.so";
  const std::string terminal = "wqrn: standard input and output must be a terminal\n";
  struct Case {
    const char* what;
    std::string junk;      // where a file that is no module lies, if anywhere
    std::string messageStart;
  } cases[] = {
      {"beside the program", beside, "wqrn: no window (" + beside + ": "},
      {"installed", installed, "wqrn: no window (" + installed + ": "},
      {"nowhere", "", "wqrn: no window (quern-window.so not found: " + beside + ", " + installed + ", "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.junk.empty()) test::put_file(c.junk, "not a shared object");
    const ProgramRun r = run_program(d, program, "DISPLAY=nohost.invalid:0 WAYLAND_DISPLAY=", "f.txt");
    if (!c.junk.empty()) std::remove(c.junk.c_str());
    EXPECT_EQ(r.err.rfind(c.messageStart, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(terminal), std::string::npos) << "the terminal is tried next:\n" << r.err;
    EXPECT_EQ(r.status, 1);
  }
}
#endif

}  // namespace
}  // namespace quern
