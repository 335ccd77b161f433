/*
 * Checks how typed names become absolute paths, when two paths count as one file, what patterns
 * match, and simple questions about files. Expansion and the current directory work on the
 * editor's state, so a TestEditor is made first in each test. Expansion is tried on invented paths
 * that need not exist, while identity, patterns and questions need real files in a scratch
 * directory.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "files/file_support.h"
#include "files/filename.h"
#include "support/harness.h"

namespace quern {
namespace {

TEST(FileName, Expansion) {
  test::TestEditor t;
  t.editor().files.currentDirectory = "/home/u/work";
  t.editor().startup.homeDir = "/home/u";
  // Three states of a variable: set, unset and empty. Only the set one is replaced, and only at
  // the start of a name; otherwise the text stays as typed, below the current directory.
  setenv("QUERN_TEST_DIR", "/srv/data", 1);
  unsetenv("QUERN_UNSET_VAR");
  setenv("QUERN_EMPTY_VAR", "", 1);
  const passwd* root = getpwnam("root");
  std::string rootHome = root && root->pw_dir ? root->pw_dir : "";
  struct Case {
    std::string typed;
    std::string expanded;
  } cases[] = {
      {"notes.txt", "/home/u/work/notes.txt"},
      {"Notes.TXT", "/home/u/work/Notes.TXT"},
      {"", "/home/u/work"},
      {"./a/./b/", "/home/u/work/a/b"},
      {"../..", "/home"},
      {"../../../../..", "/"},
      {"/", "/"},
      {"/..", "/"},
      {"//usr///lib/", "/usr/lib"},
      {"/usr/lib/../bin/./x", "/usr/bin/x"},
      {"~", "/home/u"},
      {"~/x/../y", "/home/u/y"},
      {"$QUERN_TEST_DIR/f", "/srv/data/f"},
      {"$QUERN_TEST_DIR", "/srv/data"},
      {"$QUERN_UNSET_VAR/f", "/home/u/work/$QUERN_UNSET_VAR/f"},
      {"$QUERN_EMPTY_VAR/f", "/home/u/work/$QUERN_EMPTY_VAR/f"},
      {"a/$QUERN_TEST_DIR", "/home/u/work/a/$QUERN_TEST_DIR"},
      {"x/~", "/home/u/work/x/~"},
      {"~no_such_user_q/x", "/home/u/work/~no_such_user_q/x"},
  };
  // "../.." climbs from /home/u/work to /home; five steps up reach "/" after three and stay there.
  for (const auto& c : cases) EXPECT_EQ(expand_file_name(c.typed), c.expanded) << '"' << c.typed << '"';
  // Where root's home is "/" itself, joining would expect "//x", so the home is dropped and "/x"
  // remains.
  if (!rootHome.empty()) EXPECT_EQ(expand_file_name("~root/x"), (rootHome == "/" ? "" : rootHome) + "/x");
  // The environment belongs to the process and would otherwise carry over into later tests.
  unsetenv("QUERN_TEST_DIR");
  unsetenv("QUERN_EMPTY_VAR");
}

TEST(FileName, CurrentDirectoryStartsAsTheProcessOne) {
  test::TestEditor t;
  EXPECT_EQ(current_directory(), std::filesystem::current_path().lexically_normal().string());
  set_current_directory("/tmp/../var");
  EXPECT_EQ(current_directory(), "/var");
  EXPECT_EQ(current_directory_prefix(), "/var/");
  set_current_directory("/");
  // The prefix ends in one slash even for the root, where adding another would give "//".
  EXPECT_EQ(current_directory_prefix(), "/");
}

// Files are the same when they are one file on disk: through a link, or,
// before they exist, through a linked directory. Letter case always counts.
TEST(FileName, SameFile) {
  test::TestEditor t;
  test::ScratchDir d;
  test::put_file(d / "a.txt", "x");
  std::filesystem::create_symlink(d / "a.txt", d / "link.txt");
  std::filesystem::create_directory(d / "sub");
  std::filesystem::create_directory_symlink(d / "sub", d / "sublink");
  EXPECT_TRUE(same_file(d / "a.txt", d / "link.txt"));
  // A.txt does not exist yet at this point; the check is repeated once it does, so the order of
  // these lines matters.
  EXPECT_FALSE(same_file(d / "a.txt", d / "A.txt"));
  test::put_file(d / "A.txt", "x");
  EXPECT_FALSE(same_file(d / "a.txt", d / "A.txt")) << "two files that differ in case only";
  // Neither file exists, so the answer has to come from the directories, which the link makes one,
  // and the equal last names.
  EXPECT_TRUE(same_file(d / "sub/new.txt", d / "sublink/new.txt"));
  EXPECT_FALSE(same_file(d / "sub/new.txt", d / "sub/New.txt"));
  // Equal strings are not enough: an empty name is no file.
  EXPECT_FALSE(same_file("", ""));
}

TEST(FileName, Patterns) {
  test::TestEditor t;
  test::ScratchDir d;
  for (const char* name : {"a.c", "b.c", "README", "x.h"}) test::put_file(d / name, "");
  std::filesystem::create_directory(d / "dir.c");
  EXPECT_EQ(match_files(d / "*.c"), (std::vector<std::string>{d / "a.c", d / "b.c"})) << "directories left out";
  // Four are the plain files, README included; "dir.c" is left out here as well.
  EXPECT_EQ(match_files(d / "*.*").size(), 4u) << "*.* is every name, with a dot or not";
  EXPECT_EQ(match_files(d / "?.h"), std::vector<std::string>{d / "x.h"});
  EXPECT_TRUE(match_files(d / "*.none").empty());
  EXPECT_TRUE(has_wildcards("a*"));
  EXPECT_FALSE(has_wildcards("plain.txt"));
}

TEST(FileName, Questions) {
  test::TestEditor t;
  test::ScratchDir d;
  test::put_file(d / "f", "");
  EXPECT_TRUE(file_exists(d / "f"));
  EXPECT_FALSE(file_exists(d / "g"));
  EXPECT_FALSE(file_exists(""));
  EXPECT_TRUE(is_directory(d.dir()));
  EXPECT_FALSE(is_directory(d / "f"));
  EXPECT_FALSE(is_read_only_file(d / "g")) << "a missing file is not read-only";
  EXPECT_FALSE(is_read_only_file(d / "f"));
  EXPECT_EQ(file_base_name("/a/b.c"), "b.c");
  // The directory part keeps its slash, so both parts joined give the name back.
  EXPECT_EQ(file_directory_part("/a/b.c"), "/a/");
}

}  // namespace
}  // namespace quern
