// File-extension modes: what a visited file's extension turns on, and the
// commands that change the extension groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "edit/cases.h"
#include "edit/modes.h"
#include "files/extmodes.h"
#include "files/file_support.h"
#include "files/save.h"
#include "startup/eval.h"

namespace quern {
namespace {

using test::FileEditor;

std::string mode_list(const Buffer* bp) {
  std::string out;
  for (int i = 0; i <= bp->modeCount; ++i) out += (i ? "-" : "") + bp->modes[i]->name;
  return out;
}

// Visits `name` (made first when `bytes` is given) and returns its modes,
// with "+CR" when it is written with CR LF.
std::string visit(FileEditor& f, const std::string& name, const char* bytes = "x\n") {
  if (bytes) {
    std::filesystem::create_directories(std::filesystem::path(f.d / name).parent_path());
    test::put_file(f.d / name, bytes);
  }
  f.run("C-x C-f", name + "\r");
  Buffer* bp = f.t.buffer();
  return mode_list(bp) + (bp->stateFlags & BF_CRLF ? "+CR" : "");
}

TEST(ExtensionModes, TheTableDecides) {
  struct Case {
    const char* name;
    const char* modes;
  } cases[] = {
      {"main.c", "*-C"},        {"main.C", "*-C"},          {"x.HPP", "*-C"},
      {"notes.txt", "*-fill"},  {"Notes.Doc", "*-fill"},    {"x.tar.gz", "*"},
      {"Makefile", "*"},        {"dir.c/Makefile", "*"},    {"a.cpp.orig", "*"},
      {"main.cc", "*"},         {"main.cpp", "*-C"},        {"trailing.", "*"},
      {".c", "*-C"},
  };
  for (const Case& c : cases) {
    FileEditor f;
    EXPECT_EQ(visit(f, c.name), c.modes) << c.name;
  }
}

TEST(ExtensionModes, SystemFilesKeepTheirLineEnds) {
  FileEditor f;
  // A new one is written with CR LF.
  EXPECT_EQ(visit(f, "new.ini", nullptr), "*+CR");
  // One that was read keeps what it had, so that saving changes no line.
  EXPECT_EQ(visit(f, "lf.ini", "a=1\nb=2\n"), "*");
  EXPECT_EQ(visit(f, "crlf.BAT", "a\r\nb\r\n"), "*+CR");
  f.t.type("x");
  f.t.keys("C-x C-s");
  EXPECT_EQ(test::get_file(f.d / "crlf.BAT"), "xa\r\nb\r\n");
  f.run("C-x C-f", "lf.ini\r");
  f.t.type("x");
  f.t.keys("C-x C-s");
  EXPECT_EQ(test::get_file(f.d / "lf.ini"), "xa=1\nb=2\n");
}

TEST(ExtensionModes, VisitingAgainLeavesCModeAlone) {
  FileEditor f;
  EXPECT_EQ(visit(f, "a.c"), "*-C");
  f.t.keys(test::spell_commands("M-x cmode RET"));
  EXPECT_EQ(mode_list(f.t.buffer()), "*");
  // Read again after a change on disk: C mode stays as the user left it.
  test::put_file(f.d / "a.c", "changed and longer\n");
  f.run("C-x C-f", "a.c\ryes\r");
  EXPECT_EQ(mode_list(f.t.buffer()), "*");
  // A .txt file visited again keeps its one fill mode.
  EXPECT_EQ(visit(f, "b.txt"), "*-fill");
  test::put_file(f.d / "b.txt", "changed and longer\n");
  f.run("C-x C-f", "b.txt\ryes\r");
  EXPECT_EQ(mode_list(f.t.buffer()), "*-fill");
}

// Runs M-x `command` and answers its prompt (which starts with an example)
// with `answer`.
void ext_command(FileEditor& f, const std::string& command, const std::string& answer) {
  f.t.queue(test::spell_commands("M-x " + command + " RET C-a C-k"));
  f.t.queue_typed(answer);
  f.t.keys("RET");
}

TEST(ExtensionModes, AddAndRemove) {
  FileEditor f;
  struct Step {
    const char* command;
    const char* answer;
    bool fails;
    const char* message;  // the message of a failure
  } steps[] = {
      {"add-file-extension", "c,CXX", false, nullptr},
      {"add-file-extension", "f,markdown", false, nullptr},
      {"add-file-extension", "s,Reg", false, nullptr},
      {"del-file-extension", "C,txt", true, "[No Match!]"},
      {"del-file-extension", "F,txt", false, nullptr},
      {"add-file-extension", "x,foo", true, "Unknown group!"},
      {"add-file-extension", "cfoo", true, "Expected a group, a comma and an extension"},
      {"add-file-extension", "c,", true, "Expected a group, a comma and an extension"},
      {"add-file-extension", "C,.a", false, nullptr},
  };
  for (const Step& s : steps) {
    int beeps = f.t.beeps();
    ext_command(f, s.command, s.answer);
    EXPECT_EQ(f.t.beeps() - beeps, s.fails ? 1 : 0) << s.answer;
    if (s.message) {
      EXPECT_EQ(f.t.last_message(), s.message) << s.answer;
    }
  }
  EXPECT_EQ(visit(f, "x.cxx"), "*-C");
  EXPECT_EQ(visit(f, "README.markdown"), "*-fill");
  EXPECT_EQ(visit(f, "new.reg", nullptr), "*+CR");
  EXPECT_EQ(visit(f, "plain.txt"), "*");
  EXPECT_EQ(visit(f, "y.a"), "*-C");

  // The same groups give the patterns of the open dialog.
  EXPECT_EQ(visit(f, "z.h"), "*-C");
  EXPECT_EQ(same_mode_pattern(), "*.h;*.c;*.cpp;*.hpp;*.cxx;*.a");

  // From the startup file, as the evaluator runs it.
  EXPECT_EQ(eval_line("(add-file-extension C,ino)"), TRUE);
  EXPECT_EQ(eval_line("(add-file-extension Q,ino)"), FALSE);
  EXPECT_EQ(eval_line("(add-file-extension c,a\x01" "b)"), FALSE);
  // Too long for the prompt: refused whole, not cut to what fits.
  const std::string longName(200, 'e');
  EXPECT_EQ(eval_line("(add-file-extension c," + longName + ")"), FALSE);
  EXPECT_EQ(visit(f, "x." + longName.substr(0, 124)), "*");
  EXPECT_EQ(visit(f, "sketch.ino"), "*-C");
}

TEST(ExtensionModes, PromptOffersAnExample) {
  FileEditor f;
  // The answer starts as "C,cxx".
  f.t.queue(test::spell_commands("M-x add-file-extension RET"));
  f.t.keys("RET");
  EXPECT_EQ(visit(f, "w.cxx"), "*-C");
}

}  // namespace
}  // namespace quern
