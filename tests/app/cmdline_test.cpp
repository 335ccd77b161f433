// The real program from its command line: options that end it at once, and
// -x commands answering prompts in batch runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "files/file_support.h"
#include "startup/cmdline.h"

namespace quern {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs wqrn in `dir` (also its home) with `args` (already shell-quoted) and
// no terminal.
ProgramRun run_wqrn(const test::ScratchDir& dir, const std::string& args) {
  std::string errFile = dir / ".stderr";
  std::string cmd = "cd '" + dir.dir() + "' && QNHOME='" + dir.dir() + "' DISPLAY= WAYLAND_DISPLAY= '" +
                    std::string(QUERN_WQRN) + "' " + args + " </dev/null 2>'" + errFile + "'";
  ProgramRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = test::get_file(errFile);
  std::remove(errFile.c_str());
  return r;
}

TEST(CommandLine, HelpAndVersionPrintAndEnd) {
  test::ScratchDir d;
  ProgramRun help = run_wqrn(d, "--help");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"Usage: wqrn", "-nw", "--batch", "-f COMMAND", "-x COMMAND", "+N", "-nolog", "QNHOME"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word << " in\n" << help.out;
  EXPECT_EQ(help.err, "");

  ProgramRun version = run_wqrn(d, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(kVersionText) + "\n");

  // Options are never file names: nothing was made in the directory.
  EXPECT_EQ(test::dir_names(d.dir()), std::vector<std::string>{});
}

TEST(CommandLine, UnknownOptionsAreRefused) {
  test::ScratchDir d;
  for (const char* word : {"-q", "--nosuch", "-"}) {
    ProgramRun r = run_wqrn(d, std::string("--batch '") + word + "'");
    EXPECT_EQ(r.status, 2) << word;
    EXPECT_EQ(r.err, std::string("wqrn: unknown option '") + word + "'\nTry 'wqrn --help' for more information.\n");
    EXPECT_EQ(r.out, "");
  }
  // A file named like an option is still reachable by its path, and a -x
  // command text may begin with a dash.
  test::put_file(d / "-x", "dash\n");
  ProgramRun r = run_wqrn(d, "--batch ./-x -x 'write-file_-copy'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::get_file(d / "-copy"), "dash\n");
}

TEST(CommandLine, OptionCheckTable) {
  struct Case {
    std::vector<std::string> words;
    CmdlineAction action;
    std::string bad;
  } cases[] = {
      {{}, CmdlineAction::Run, ""},
      {{"a.txt", "+12", "-nw", "-nolog", "/p"}, CmdlineAction::Run, ""},
      {{"-x", "--help"}, CmdlineAction::Run, ""},
      {{"-f"}, CmdlineAction::Run, ""},
      {{"-bogus", "--version"}, CmdlineAction::Version, ""},
      {{"a", "-bogus", "-worse"}, CmdlineAction::Error, "-bogus"},
  };
  for (const Case& c : cases) {
    CmdlineCheck got = check_command_line(c.words);
    EXPECT_EQ(got.action, c.action) << testing::PrintToString(c.words);
    EXPECT_EQ(got.badWord, c.bad) << testing::PrintToString(c.words);
  }
}

// A -x command's typed answer is the whole answer: the prompt's starting
// text (the file's own name, the directory) never ends up in front of it.
TEST(CommandLine, StartupCommandsAnswerPromptsWhole) {
  test::ScratchDir d;
  test::put_file(d / "a.txt", "one\ntwo\n");
  test::put_file(d / "b.txt", "bee\n");

  ProgramRun w = run_wqrn(d, "--batch a.txt -x write-file_out.txt");
  EXPECT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(test::get_file(d / "out.txt"), "one\ntwo\n");

  ProgramRun f = run_wqrn(d, "--batch a.txt -x find-file_b.txt -x insert-chars_X -x save-buffer");
  EXPECT_EQ(f.status, 0) << f.err;
  EXPECT_EQ(test::get_file(d / "b.txt"), "Xbee\n");
  EXPECT_EQ(test::get_file(d / "a.txt"), "one\ntwo\n");

  ProgramRun i = run_wqrn(d, "--batch a.txt -x insert-file_b.txt -x save-buffer");
  EXPECT_EQ(i.status, 0) << i.err;
  EXPECT_EQ(test::get_file(d / "a.txt"), "Xbee\none\ntwo\n");

}

}  // namespace
}  // namespace quern
