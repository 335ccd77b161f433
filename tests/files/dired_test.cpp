// Dired: listings, the keys that act on the file a line shows, deleting
// with its questions, odd names, and directories that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/line.h"
#include "files/dired.h"
#include "files/filename.h"
#include "files/file_support.h"
#include "dispatch/keys.h"
#include "frontend/input_queue.h"

namespace quern {
namespace {

using test::FileEditor;

// The lines form a ring closed by headerLine, which carries no text, so the walk starts after it
// and ends on reaching it again. A ring holding only the header gives an empty vector.
std::vector<std::string> buffer_lines(Buffer* bp) {
  std::vector<std::string> out;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) out.push_back(line_string(lp));
  return out;
}

// The name field of a single-column line: the text before the date.
std::string name_field(const std::string& line) {
  // Without a tab, find gives npos and substr keeps the whole line, so a message line passes
  // through uncut. On a marked line the '!' stands right before the tab, so the result ends in '!'
  // and no longer equals the bare name.
  std::string s = line.substr(0, line.find('\t'));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Answers the directory prompt with a bare return, so the current directory set here is what gets
// listed. No path is typed, which also lets a name such as "odd[1]" be reached.
void dired_on(FileEditor& f, const std::string& dir) {
  f.t.editor().files.currentDirectory = dir;
  f.run("C-x d", "\r");
}

// Puts the point on the line of the listing whose name field is `shown`.
bool point_on(FileEditor& f, const std::string& shown) {
  Buffer* bp = f.t.buffer();
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) {
    // The match is on the whole field as displayed: a directory needs its slash ("sub/"), an
    // escaped name its escapes. With no match the point stays where it was, so callers assert the
    // result before sending keys.
    if (name_field(line_string(lp)) != shown) continue;
    f.t.window()->dotLine = lp;
    f.t.window()->dotOffset = 0;
    return true;
  }
  return false;
}

TEST(Dired, ListsTwoHundredEntriesSortedWithTheirSizes) {
  FileEditor f;
  std::vector<std::string> names;
  // 7919 shares no factor with 1000, so the 200 remainders are all different and no file
  // overwrites another: i = 1 gives f919, i = 2 gives f838.
  for (int i = 0; i < 200; ++i) names.push_back("f" + std::to_string(i * 7919 % 1000));
  std::shuffle(names.begin(), names.end(), std::mt19937(17));
  // A file holds as many bytes as its name has characters, so the size expected below follows from
  // the name alone: "f919" must show 4 bytes.
  for (const std::string& n : names) test::put_file(f.d / n, std::string(n.size(), 'x'));
  std::filesystem::create_directory(f.d / "sub");
  // The slash is added before sorting, because the listing is compared with the names as it shows
  // them.
  names.push_back("sub/");
  std::sort(names.begin(), names.end());

  dired_on(f, f.d.dir());
  Buffer* bp = f.t.buffer();
  EXPECT_EQ(bp->name, f.d.dir() + "/");
  EXPECT_TRUE(bp->flags & BF_READONLY);
  std::vector<std::string> lines = buffer_lines(bp);
  // 200 files, "sub/" and the leading "../" make 202, which is why names[i] is looked for at
  // lines[i + 1].
  ASSERT_EQ(lines.size(), 202u);
  EXPECT_EQ(name_field(lines[0]), "../");
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& line = lines[i + 1];
    ASSERT_EQ(name_field(line), names[i]);
    EXPECT_EQ(line.find('\t') % 13, 0u) << "the name field is filled to a multiple of 13: " << line;
    const bool dir = names[i].back() == '/';
    // The blank before the number keeps a size of 14 from passing as 4. For a directory the
    // comparison turns round: its line must not end in its name's length as a size.
    EXPECT_EQ(line.ends_with(" " + std::to_string(names[i].size()) + " bytes"), !dir) << line;
    EXPECT_TRUE(f.t.buffer()->headerLine->next->flags & LINE_LISTED);
  }
  EXPECT_EQ(f.t.window()->dotLine, bp->headerLine->next);
  EXPECT_EQ(current_directory(), f.d.dir());
}

TEST(Dired, MultiColumnListingPacksNamesAndVisitsTheOneAtThePoint) {
  FileEditor f;
  for (const char* n : {"alpha", "beta", "gamma", "delta", "my notes"}) test::put_file(f.d / n, n);
  f.command("dired-single-column", "0\r");
  EXPECT_EQ(f.t.last_message(), "Single column dired is disabled.");
  dired_on(f, f.d.dir());
  std::vector<std::string> lines = buffer_lines(f.t.buffer());
  ASSERT_EQ(lines.size(), 2u) << "three names of 26 columns on an 80-column screen";
  // Names fill a row from left to right before the next row starts. Fields begin at columns 0, 26
  // and 52, and there is no "../" entry here.
  EXPECT_EQ(lines[0], "alpha                     beta                      delta");
  EXPECT_EQ(lines[1], "gamma                     my notes");

  struct Case {
    int line;
    int offset;
    const char* file;  // null: not on a name
  };
  // Offsets are counted from the start of the line: 29 is 26 + 3, the last letter of "beta" or the
  // "n" of "my notes", so the blank inside a name does not split it. 56 is 52 + 4, the last letter
  // of "delta", and 10 falls in the filling after "alpha".
  const Case cases[] = {
      {0, 0, "alpha"}, {0, 29, "beta"}, {0, 56, "delta"}, {1, 26, "my notes"}, {1, 29, "my notes"},
      {0, 10, nullptr},
  };
  for (const Case& c : cases) {
    // Listed anew for each case, since a successful "e" leaves the window on the visited file.
    dired_on(f, f.d.dir());
    Buffer* list = f.t.buffer();
    f.t.window()->dotLine = c.line == 0 ? list->headerLine->next : list->headerLine->next->next;
    f.t.window()->dotOffset = c.offset;
    f.t.keys("e");
    if (c.file) {
      EXPECT_EQ(f.t.buffer()->fileName, f.d / c.file) << c.line << ":" << c.offset;
      EXPECT_EQ(test::joined_lines(f.t.buffer()), c.file);
    } else {
      EXPECT_EQ(f.t.buffer(), list);
      EXPECT_EQ(f.t.last_message(), "Cursor not on a filename.");
    }
  }
}

TEST(Dired, NamesWithBlanksAndControlCharactersAreEscapedAndOpened) {
  FileEditor f;
  test::put_file(f.d / "two words", "blank\n");
  // A raw newline would break the entry over two lines, so it is shown in octal, 10 being \012. A
  // real backslash is doubled, which keeps a name containing the characters \012 distinct from one
  // containing a newline.
  test::put_file(f.d / "line\nbreak", "newline\n");
  test::put_file(f.d / "back\\slash", "backslash\n");
  dired_on(f, f.d.dir());
  std::vector<std::string> lines = buffer_lines(f.t.buffer());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(name_field(lines[1]), "back\\\\slash");
  EXPECT_EQ(name_field(lines[2]), "line\\012break");
  EXPECT_EQ(name_field(lines[3]), "two words");
  const std::pair<const char*, const char*> cases[] = {
      {"line\\012break", "newline"}, {"two words", "blank"}, {"back\\\\slash", "backslash"}};
  for (auto [shown, text] : cases) {
    dired_on(f, f.d.dir());
    ASSERT_TRUE(point_on(f, shown));
    f.t.keys("f");
    // The files were written with a final newline, which the buffer holds as an empty last line;
    // joined_lines puts the newline back in front of it.
    EXPECT_EQ(test::joined_lines(f.t.buffer()), std::string(text) + "\n") << shown;
  }
}

TEST(Dired, DeletingAMarkedFileAsksAndOnlyThatFileGoes) {
  FileEditor f;
  for (const char* n : {"a", "b", "c"}) test::put_file(f.d / n, n);
  dired_on(f, f.d.dir());
  ASSERT_TRUE(point_on(f, "b"));
  f.t.keys("m");
  EXPECT_EQ(name_field(line_string(f.t.window()->dotLine)), "c") << "m moves down";
  std::vector<std::string> lines = buffer_lines(f.t.buffer());
  EXPECT_NE(lines[2].find("!\t"), std::string::npos) << lines[2];

  // The point is on "c" by now while the mark is on "b", so this shows that marks take precedence
  // over the point. The mark also outlives the refusal: the second "d" deletes "b" without marking
  // it again.
  f.t.queue("d");
  f.t.type("no\r");
  EXPECT_TRUE(std::filesystem::exists(f.d / "b")) << "no keeps it";
  f.t.queue("d");
  f.t.type("yes\r");
  EXPECT_EQ(test::dir_names(f.d.dir()), (std::vector<std::string>{"a", "c"}));
  lines = buffer_lines(f.t.buffer());
  ASSERT_EQ(lines.size(), 3u) << "listed again";
  EXPECT_EQ(name_field(lines[2]), "c");

  // Without marks: the file at the point, after its own question.
  ASSERT_TRUE(point_on(f, "a"));
  // With nothing marked, a single y or n answers, where marked files wanted "no" or "yes" and a
  // return.
  f.t.queue("d");
  f.t.type("n");
  EXPECT_TRUE(std::filesystem::exists(f.d / "a"));
  EXPECT_TRUE(f.saw("You want to delete " + (f.d / "a") + " on disk now? (y or n) ")) << f.t.last_message();
  f.t.queue("d");
  f.t.type("y");
  EXPECT_EQ(test::dir_names(f.d.dir()), (std::vector<std::string>{"c"}));
}

TEST(Dired, ADoubleClickVisitsTheFileOfItsLine) {
  FileEditor f;
  for (const char* n : {"first", "second"}) test::put_file(f.d / n, n);
  dired_on(f, f.d.dir());
  // The click arrives as a queued extended command, so nothing has happened until run_until_idle
  // works through the queue. "second" is on the third line, after "../" and "first", so visiting
  // whatever the point started on would not pass.
  queue_command(KEXTEND, "%-mouse dl 2,3 ");
  f.t.run_until_idle();
  EXPECT_EQ(f.t.buffer()->fileName, f.d / "second");
}

TEST(Dired, DirectoriesAreNeitherMarkedNorDeleted) {
  FileEditor f;
  std::filesystem::create_directory(f.d / "sub");
  test::put_file(f.d / "sub/inner", "x");
  dired_on(f, f.d.dir());
  for (const char* key : {"m", "d"}) {
    // The point is set again for each key, so the second refusal does not depend on where the
    // first one left it.
    ASSERT_TRUE(point_on(f, "sub/"));
    f.t.keys(key);
    EXPECT_EQ(f.t.last_message(), f.d / "sub" + " is a directory.") << key;
    EXPECT_TRUE(std::filesystem::exists(f.d / "sub/inner"));
  }
  // e on a directory opens dired there; on "../" it goes back up.
  f.t.keys("e");
  EXPECT_EQ(f.t.buffer()->name, f.d / "sub/");
  EXPECT_EQ(name_field(buffer_lines(f.t.buffer())[1]), "inner");
  // A fresh listing starts with the point on "../", so the same key now leads back to the parent.
  f.t.keys("e");
  EXPECT_EQ(f.t.buffer()->name, f.d.dir() + "/");
}

TEST(Dired, AfterSortingEachLineStillActsOnTheFileItShows) {
  FileEditor f;
  // "a" sorts before "a-b" by name, but its line "a/" sorts after "a-b".
  std::filesystem::create_directory(f.d / "a");
  test::put_file(f.d / "a-b", "dash\n");
  dired_on(f, f.d.dir());
  std::vector<std::string> lines = buffer_lines(f.t.buffer());
  ASSERT_EQ(name_field(lines[1]), "a/");
  f.t.keys("s");
  lines = buffer_lines(f.t.buffer());
  ASSERT_EQ(name_field(lines[1]), "a-b");
  // Sorting rewrites a read-only buffer, yet it must neither count as an edit nor leave the buffer
  // writable.
  EXPECT_FALSE(f.t.buffer()->flags & BF_CHANGED);
  EXPECT_TRUE(f.t.buffer()->flags & BF_READONLY);
  f.t.keys("n e");
  EXPECT_EQ(f.t.buffer()->fileName, f.d / "a-b");
}

TEST(Dired, MarkingThreeAndViewingShowsEachReadOnly) {
  FileEditor f;
  for (const char* n : {"one", "two", "three", "four"}) test::put_file(f.d / n, n);
  dired_on(f, f.d.dir());
  Buffer* list = f.t.buffer();
  for (const char* n : {"one", "three", "two"}) {
    ASSERT_TRUE(point_on(f, n));
    f.t.keys("m");
  }
  f.t.queue("v");
  f.t.type("yes\r");
  // "four" was never marked and must have no buffer. The marked files are opened in listing order,
  // one, three, two, so "two" is the one left in the window and the listing itself is in none.
  for (const char* n : {"one", "three", "two"}) {
    Buffer* bp = buffer_find(n, false);
    ASSERT_NE(bp, nullptr) << n;
    EXPECT_TRUE(bp->flags & BF_READONLY);
  }
  EXPECT_EQ(buffer_find("four", false), nullptr);
  EXPECT_EQ(f.t.buffer()->name, "two") << "the last file stays shown, in the dired window";
  EXPECT_EQ(list->windowCount, 0);
}

TEST(Dired, ADateLikeNameKeepsItsTextWhenMarked) {
  FileEditor f;
  test::put_file(f.d / "12-31-99 log", "x");
  dired_on(f, f.d.dir());
  ASSERT_TRUE(point_on(f, "12-31-99 log"));
  f.t.keys("m");
  std::vector<std::string> lines = buffer_lines(f.t.buffer());
  EXPECT_TRUE(lines[1].starts_with("12-31-99 log ")) << lines[1];
  // The mark takes the last cell of the name field, right before the tab, so the date-like start
  // of the name is left alone.
  EXPECT_EQ(lines[1][lines[1].find('\t') - 1], '!');
}

TEST(Dired, EmptyAndUnreadableDirectories) {
  FileEditor f;
  std::filesystem::create_directory(f.d / "empty");
  dired_on(f, f.d / "empty");
  // An empty directory gives two lines of advice and not even "../". Once a file exists, "r" reads
  // the directory again and the name appears at index 1, behind "../".
  EXPECT_EQ(buffer_lines(f.t.buffer()),
            (std::vector<std::string>{"No matching files found.",
                                      "(Ctrl-space can be used to insert a space character.)"}));
  test::put_file(f.d / "empty/new", "x");
  f.t.keys("r");
  EXPECT_EQ(name_field(buffer_lines(f.t.buffer())[1]), "new");

  // A directory that cannot be read leaves no buffer behind.
  Buffer* before = f.t.buffer();
  f.t.editor().files.currentDirectory = f.d.dir();
  f.run("C-x d", "gone\r");
  EXPECT_EQ(f.t.buffer(), before);
  EXPECT_EQ(buffer_find(f.d / "gone/", false), nullptr);
  EXPECT_TRUE(f.saw("Can't read directory " + (f.d / "gone/") + ": No such file or directory"));

  // Permission bits do not stop root, so the rest could not fail as expected. The skip leaves the
  // test at once, so checks that hold for root too belong above it.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  std::filesystem::create_directory(f.d / "locked");
  std::filesystem::permissions(f.d / "locked", std::filesystem::perms::none);
  f.run("C-x d", "locked\r");
  EXPECT_EQ(buffer_find(f.d / "locked/", false), nullptr);
  EXPECT_TRUE(f.saw("Can't read directory " + (f.d / "locked/") + ": Permission denied"));
}

TEST(Dired, PatternsListOnlyMatchingNames) {
  FileEditor f;
  for (const char* n : {"a.c", "b.c", "c.h"}) test::put_file(f.d / n, n);
  f.run("C-x d", "*.c\r");
  // For a pattern the buffer is named after the pattern itself, without a closing slash; "../" is
  // still listed, so two matches make three lines.
  EXPECT_EQ(f.t.buffer()->name, f.d / "*.c");
  std::vector<std::string> lines = buffer_lines(f.t.buffer());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(name_field(lines[2]), "b.c");
  f.t.keys("C-h");
  EXPECT_EQ(f.t.last_message(), "Dired d e f v m r s");

  // A directory whose name looks like a pattern is listed as a directory.
  std::filesystem::create_directory(f.d / "odd[1]");
  test::put_file(f.d / "odd[1]/inside", "x");
  // Read as a pattern, "odd[1]" would match only the name "odd1". The slash in the buffer name
  // shows it was taken as a directory.
  dired_on(f, f.d / "odd[1]");
  EXPECT_EQ(f.t.buffer()->name, f.d / "odd[1]/");
  EXPECT_EQ(name_field(buffer_lines(f.t.buffer())[1]), "inside");
}

}  // namespace
}  // namespace quern
