// Leftover temporary files of a killed write go when their file is visited or
// saved; nothing else in the directory does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/file_support.h"
#include "files/stale_temps.h"

namespace quern {
namespace {

using test::FileEditor;

TEST(StaleTemps, OnlyTheWritersOwnNamePatternMatches) {
  struct Case {
    const char* name;
    const char* base;
    bool matches;
  };
  const Case cases[] = {
      {".a.txt.qrnab12cd34", "a.txt", true},
      {".a.txt.bak.qrnab12cd34", "a.txt.bak", true},
      {".a.txt.bak.qrnab12cd34", "a.txt", false},  // the backup's, not the file's
      {".a.txt.qrnab12cd3", "a.txt", false},       // seven
      {".a.txt.qrnab12cd345", "a.txt", false},     // nine
      {".a.txt.qrnAB12CD34", "a.txt", false},
      {".a.txt.qrnab12-d34", "a.txt", false},
      {"a.txt.qrnab12cd34x", "a.txt", false},      // no leading dot
      {".b.txt.qrnab12cd34", "a.txt", false},
      {".a.txt.tmpab12cd34", "a.txt", false},
      {".a.txt.qrnab12cd34", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_safe_writer_temp(c.name, c.base), c.matches) << c.name << " / " << c.base;
}

// What a fixture entry is on disk.
enum class Kind { File, OtherUsersFile, Link, Directory, Fifo };

struct Entry {
  const char* name;
  Kind kind;
  bool goes;
};

void make_entry(const test::ScratchDir& d, const Entry& e) {
  const std::string path = d / e.name;
  switch (e.kind) {
    case Kind::File:
    case Kind::OtherUsersFile:
      test::put_file(path, "half a file");
      if (e.kind == Kind::OtherUsersFile) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
      break;
    case Kind::Link:
      ASSERT_EQ(symlink((d / "precious").c_str(), path.c_str()), 0);
      break;
    case Kind::Directory:
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
      break;
    case Kind::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
  }
}

bool present(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

TEST(StaleTemps, AVisitRemovesTheFilesLeftoversAndNothingElse) {
  std::vector<Entry> entries = {
      {".a.txt.qrnaaaa1111", Kind::File, true},
      {".a.txt.bak.qrnbbbb2222", Kind::File, true},   // of the backup
      {".a.%%txt.qrncccc3333", Kind::File, true},     // of the incremental copy
      {".a.txt.qrndddd4444", Kind::Link, false},
      {".a.txt.qrneeee5555", Kind::Directory, false},
      {".a.txt.qrnffff6666", Kind::Fifo, false},
      {".b.txt.qrngggg7777", Kind::File, false},      // another file's
      {".a.txt.qrnhhhh88889", Kind::File, false},     // not the pattern
      {".a.txt.qrnhhhh888", Kind::File, false},
      {"a.txt.qrniiii9999", Kind::File, false},
      {"precious", Kind::File, false},
  };
  // Only root can give a file to somebody else.
  if (geteuid() == 0) entries.push_back({".a.txt.qrnjjjj0000", Kind::OtherUsersFile, false});
  FileEditor f;
  for (const Entry& e : entries) make_entry(f.d, e);
  test::put_file(f.d / "a.txt", "text\n");
  f.t.editor().files.staleTempSeconds = 0;  // everything counts as old
  f.run("C-x C-f", "a.txt\r");
  EXPECT_EQ(test::joined_lines(f.t.buffer()), "text\n");
  for (const Entry& e : entries) EXPECT_EQ(present(f.d / e.name), !e.goes) << e.name;
  EXPECT_EQ(test::get_file(f.d / "precious"), "half a file") << "a link's target is never touched";
}

// A temporary file that changed lately may belong to a write going on in
// another editor: it stays until it is old. A save cleans up too.
TEST(StaleTemps, RecentTemporariesStayAndASaveCleansUp) {
  FileEditor f;
  const std::string temp = f.d / ".a.txt.qrnzz99zz99";
  test::put_file(temp, "being written");
  f.visit_and_change("a.txt", "text\n", "x");
  EXPECT_TRUE(present(temp)) << "changed a moment ago";
  f.t.keys("C-x C-s");
  EXPECT_TRUE(present(temp));
  f.t.editor().files.staleTempSeconds = 0;
  f.t.type("y");
  f.t.keys("C-x C-s");
  EXPECT_EQ(f.t.last_message(), "Wrote " + f.d / "a.txt");
  EXPECT_FALSE(present(temp));
  EXPECT_EQ(test::get_file(f.d / "a.txt"), "xytext\n");
}

// The writer puts its temporary file beside the file a link leads to, so
// that is where its leftovers are looked for.
TEST(StaleTemps, LeftoversOfALinkedFileAreBesideItsTarget) {
  FileEditor f;
  ASSERT_EQ(mkdir((f.d / "real").c_str(), 0700), 0);
  test::put_file(f.d / "real/a.txt", "text\n");
  ASSERT_EQ(symlink("real/a.txt", (f.d / "a.txt").c_str()), 0);
  test::put_file(f.d / "real/.a.txt.qrnaaaa1111", "half");
  f.t.editor().files.staleTempSeconds = 0;
  f.run("C-x C-f", "a.txt\r");
  EXPECT_FALSE(present(f.d / "real/.a.txt.qrnaaaa1111"));
}

}  // namespace
}  // namespace quern
