/*
 * Drives the save commands with typed keys and compares what lands on disk with what the buffer
 * held. A typical case puts a file in a scratch directory, visits it, types an edit and saves,
 * then checks the file's bytes, the directory's names, the buffer's flags and the last message.
 * The edit matters: saving an unchanged buffer stops before anything is written. Text passed along
 * with a command, such as "no\r", answers the prompts that command raises, in order. Each test
 * builds its own editor, so settings switched in one do not reach the next.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "core/buffer.h"
#include "core/line.h"
#include "files/file_support.h"
#include "files/file_state.h"
#include "files/save.h"
#include "startup/eval.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::FileEditor;

namespace fs = std::filesystem;


TEST(Save, NothingToSaveAndNoName) {
  FileEditor f;
  // The untouched scratch buffer has no file name either, yet the answer is about changes: that
  // check comes first. The typed x gets the second save past it to the missing name.
  f.t.keys("C-x C-s");
  EXPECT_EQ(f.t.last_message(), "(No changes need to be saved)");
  f.t.type("x");
  f.t.keys("C-x C-s");
  EXPECT_EQ(f.t.last_message(), "No file name for *scratch*, use write-file");
}

// The first save of a visited file keeps the old file as name.bak; later
// saves of the same visit leave that copy alone.
TEST(Save, BackupOnTheFirstSaveOnly) {
  FileEditor f;
  Buffer* bp = f.visit_and_change("f.txt", "v1\n", "a");
  f.t.keys("C-x C-s");
  EXPECT_EQ(f.t.last_message(), "Wrote " + f.d / "f.txt");
  EXPECT_EQ(test::get_file(f.d / "f.txt"), "av1\n");
  EXPECT_EQ(test::get_file(f.d / "f.txt.bak"), "v1\n");
  EXPECT_FALSE(bp->flags & (BF_CHANGED | BF_BACKUP));
  // A marker in place of the real backup: had the second save made a backup again, this file would
  // hold "av1\n" instead.
  test::put_file(f.d / "f.txt.bak", "kept");
  f.t.type("b");
  f.t.keys("C-x C-s");
  EXPECT_EQ(test::get_file(f.d / "f.txt"), "abv1\n");
  EXPECT_EQ(test::get_file(f.d / "f.txt.bak"), "kept");
  EXPECT_EQ(test::dir_names(f.d.dir()), (std::vector<std::string>{"f.txt", "f.txt.bak"})) << "no temporary left";
}

// The backup of a file with one name is that file itself under a second
// name: nothing is copied, and the save puts the new text in a new file. A
// file with other names too is copied instead.
TEST(Save, TheBackupIsTheOldFileItself) {
  FileEditor f;
  // Gives 0 for a name that cannot be looked up, so two missing names would compare equal; the
  // content checks beside the comparisons rule that out.
  auto inode = [](const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  f.visit_and_change("one", "old\n", "n");
  // Taken after the visit and before the save, while the name still leads to the old file.
  const ino_t before = inode(f.d / "one");
  f.t.keys("C-x C-s");
  EXPECT_EQ(inode(f.d / "one.bak"), before);
  EXPECT_NE(inode(f.d / "one"), before);
  EXPECT_EQ(test::get_file(f.d / "one.bak"), "old\n");
  EXPECT_EQ(test::get_file(f.d / "one"), "nold\n");
  // The old file had two names for a moment during the save. Once the new file took over "one",
  // the backup name is the one left.
  EXPECT_EQ(fs::hard_link_count(f.d / "one.bak"), 1u);

  test::put_file(f.d / "two", "old\n");
  // The second name has to exist before the save, which picks between linking and copying by it.
  // Sharing the old file would make two.bak and other-name one inode, and a later write through
  // other-name would alter the backup.
  fs::create_hard_link(f.d / "two", f.d / "other-name");
  f.visit_and_change("two", "old\n", "n");
  f.t.keys("C-x C-s");
  EXPECT_NE(inode(f.d / "two.bak"), inode(f.d / "other-name"));
  EXPECT_EQ(test::get_file(f.d / "two.bak"), "old\n");
  EXPECT_EQ(test::get_file(f.d / "other-name"), "old\n");
  EXPECT_EQ(test::get_file(f.d / "two"), "nold\n");
  EXPECT_EQ(test::dir_names(f.d.dir()), (std::vector<std::string>{"one", "one.bak", "other-name", "two", "two.bak"}));
}

TEST(Save, BackupsCanBeSwitchedOff) {
  FileEditor f;
  f.command("make-backup-files");
  EXPECT_EQ(f.t.last_message(), "Backup files disabled");
  f.visit_and_change("f", "x\n", "y");
  f.t.keys("C-x C-s");
  EXPECT_FALSE(fs::exists(f.d / "f.bak"));
  // Passes 1 as the argument to a second command; the field checked below shows that it works on
  // the same makeBackups setting.
  f.t.queue("C-u 1 M-x");
  f.t.type("toggle-make-backups\r");
  EXPECT_EQ(f.t.last_message(), "Backup files enabled");
  EXPECT_TRUE(f.t.editor().files.makeBackups);
}

// The saved file and its backup keep the file's permissions: a private file
// does not become readable by others.
TEST(Save, PermissionsAreKept) {
  FileEditor f;
  test::put_file(f.d / "p", "x\n");
  fs::permissions(f.d / "p", fs::perms::owner_read | fs::perms::owner_write);
  f.visit_and_change("p", "x\n", "y");
  // Set again because visit_and_change writes the file itself, and the mode has to be right when
  // the save reads it. Changing the mode alters neither modification time nor size, so the save
  // has no reason to ask about a changed file.
  fs::permissions(f.d / "p", fs::perms::owner_read | fs::perms::owner_write);
  f.t.keys("C-x C-s");
  EXPECT_EQ(fs::status(f.d / "p").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(f.d / "p.bak").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Save, ThroughASymbolicLink) {
  FileEditor f;
  fs::create_directory(f.d / "real");
  test::put_file(f.d / "real/target", "x\n");
  // A relative target is resolved from the directory holding the link, so this leads to
  // real/target whatever the current directory of the process.
  fs::create_symlink("real/target", f.d / "link");
  f.run("C-x C-f", "link\r");
  f.t.type("y");
  f.t.keys("C-x C-s");
  // Renaming a new file over the name visited would have replaced the link with a plain file and
  // left the target old.
  EXPECT_TRUE(fs::is_symlink(f.d / "link"));
  EXPECT_EQ(test::get_file(f.d / "real/target"), "yx\n");
  EXPECT_EQ(test::get_file(f.d / "link.bak"), "x\n") << "the backup is named after the name visited";
  EXPECT_EQ(test::dir_names(f.d / "real"), std::vector<std::string>{"target"});
}

// A write that fails (here: the file size limit, as a full disk would) leaves
// the old file whole, no temporary file, and the buffer modified, its edited
// lines still marked touched; a write that succeeds clears the marks.
TEST(Save, FailedWriteLeavesTheOldFile) {
  FileEditor f;
  // Without backups the directory should hold just "f", so a leftover temporary file shows up in
  // the listing.
  f.t.editor().files.makeBackups = false;
  Buffer* bp = f.visit_and_change("f", "old\n", "");
  line_insert_text(std::string(20000, 'n'));
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write over the limit fail
  // with an error the editor can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The soft limit alone is lowered, since an unprivileged process could not raise the hard one
  // again. The 20004 bytes to be written do not fit in 4096.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  f.t.keys("C-x C-s");
  // Limit and handler belong to the whole process, so both go back before any check can fail or
  // write output.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(f.t.last_message(), "Write I/O error!");
  EXPECT_EQ(test::get_file(f.d / "f"), "old\n");
  EXPECT_TRUE(bp->flags & BF_CHANGED);
  EXPECT_TRUE(bp->headerLine->next->flags & LINE_TOUCHED);
  EXPECT_EQ(test::dir_names(f.d.dir()), std::vector<std::string>{"f"});
  f.t.keys("C-x C-s");
  // The 20000 inserted bytes plus the 4 of "old\n": the retry writes the full text, so the failed
  // save lost nothing from the buffer.
  EXPECT_EQ(test::get_file(f.d / "f").size(), 20004u);
  EXPECT_FALSE(bp->flags & BF_CHANGED);
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) EXPECT_FALSE(lp->flags & LINE_TOUCHED);
}

// A file of many megabytes is written out in pieces, the disk asked to start
// on each as it goes; the file is whole, and a failure of any step (the last
// sync among them) still leaves the old file and the buffer modified.
TEST(Save, BigFileIsWholeAndAFailedStepKeepsTheOldFile) {
  std::string big;
  // Stops at the first line that reaches 20 MiB (20971520 bytes). The CR sits in mid-line, so it
  // is text and must come back unchanged.
  for (int i = 0; big.size() < (size_t{20} << 20); ++i) big += "line " + std::to_string(i) + " \r of text\n";
  for (auto step : {WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
    FileEditor f;
    f.t.editor().files.makeBackups = false;
    Buffer* bp = f.visit_and_change("f", big, "X");
    // Returning true makes that step fail. Every earlier step runs for real, so a Rename fault
    // strikes when the new file is already complete.
    f.t.editor().files.writeFault = [step](std::string_view, WriteStep s) { return s == step; };
    f.t.keys("C-x C-s");
    EXPECT_EQ(f.t.last_message(), "Write I/O error!") << static_cast<int>(step);
    EXPECT_TRUE(test::get_file(f.d / "f") == big) << static_cast<int>(step);
    EXPECT_TRUE(bp->flags & BF_CHANGED);
    EXPECT_EQ(test::dir_names(f.d.dir()), std::vector<std::string>{"f"}) << "no temporary file left";
    // With the fault gone the same buffer is saved again, which shows that it still held the edit
    // and was still marked changed.
    f.t.editor().files.writeFault = nullptr;
    f.t.keys("C-x C-s");
    EXPECT_TRUE(test::get_file(f.d / "f") == "X" + big) << static_cast<int>(step);
    EXPECT_FALSE(bp->flags & BF_CHANGED);
  }
}

TEST(Save, UnwritablePlace) {
  FileEditor f;
  f.t.load("text|\n");
  // Set directly rather than by a visit, to get a file name whose directory does not exist. The
  // typed x then makes the buffer changed, so the save goes as far as opening the file.
  f.t.buffer()->fileName = f.d / "missing/f";
  f.t.type("x");
  f.t.keys("C-x C-s");
  EXPECT_EQ(f.t.last_message(), "Cannot open file [" + f.d / "missing/f" + "] for writing.");
  EXPECT_TRUE(f.t.buffer()->flags & BF_CHANGED);
}

TEST(Save, BackupErrorAsksFirst) {
  FileEditor f;
  Buffer* bp = f.visit_and_change("f", "old\n", "new ");
  // A directory holding the backup's name stops both ways of making one, a link and a copy.
  fs::create_directory(f.d / "f.bak");  // nothing can be written there
  f.run("C-x C-s", "no\r");
  EXPECT_EQ(f.t.echo(), "Backup error, save anyway? (yes or no) no") << "the answered question stays";
  EXPECT_EQ(test::get_file(f.d / "f"), "old\n");
  EXPECT_TRUE(bp->flags & BF_CHANGED);
  // The refused save left the buffer changed, so the same question comes up again; yes saves
  // without a backup.
  f.run("C-x C-s", "yes\r");
  EXPECT_EQ(test::get_file(f.d / "f"), "new old\n");
  EXPECT_FALSE(bp->flags & BF_CHANGED);
}

TEST(Save, FileChangedOnDiskAsks) {
  FileEditor f;
  Buffer* bp = f.visit_and_change("f", "old\n", "mine ");
  // 15 bytes against the 4 that were visited: the size differs even if both writes fall within one
  // tick of the file clock.
  test::put_file(f.d / "f", "theirs, longer\n");
  f.run("C-x C-s", "no\r");
  EXPECT_EQ(test::get_file(f.d / "f"), "theirs, longer\n");
  EXPECT_TRUE(bp->flags & BF_CHANGED);
  f.run("C-x C-s", "yes\r");
  EXPECT_EQ(test::get_file(f.d / "f"), "mine old\n");
}

TEST(Save, WriteFileTakesTheNewName) {
  FileEditor f;
  Buffer* bp = f.visit_and_change("a", "x\n", "y");
  // C-u empties the prompt, which starts out with the current file name; otherwise "b" would be
  // added to that name.
  f.run("C-x C-w C-u", "b\r");
  EXPECT_EQ(bp->name, "b");
  EXPECT_EQ(bp->fileName, f.d / "b");
  EXPECT_FALSE(bp->flags & BF_CHANGED);
  EXPECT_EQ(test::get_file(f.d / "b"), "yx\n");
  EXPECT_EQ(test::get_file(f.d / "a"), "x\n");

  // Over an existing file only when the user says so.
  test::put_file(f.d / "c", "precious\n");
  f.t.type("z");
  f.run("C-x C-w C-u", "c\rn");
  EXPECT_EQ(f.t.last_message(), "Quit.");
  EXPECT_EQ(test::get_file(f.d / "c"), "precious\n");
  EXPECT_EQ(bp->name, "b");
  f.run("C-x C-w C-u", "c\ry");
  // The point stayed behind the y through the earlier write, so z went in between: "yx" became
  // "yzx".
  EXPECT_EQ(test::get_file(f.d / "c"), "yzx\n");

  // Another buffer's file.
  f.run("C-x C-f", "a\r");
  // The buffer visiting a now asks for c, which bp took over above. The single n ends the command
  // at this question, before any about overwriting.
  f.run("C-x C-w C-u", "c\rn");
  EXPECT_TRUE(f.saw("'" + f.d / "c" + "' already loaded! Continue? (y or n) "));
  EXPECT_EQ(f.t.last_message(), "Quit.");
}

TEST(Save, WriteRegion) {
  FileEditor f;
  f.t.load("ab|cd\nef^gh\n", '|', '^');
  f.command("write-region", "r\r");
  // The region runs from the point at | to the mark at ^, across the line end, and no newline is
  // added after "ef". The buffer does not take the file's name.
  EXPECT_EQ(test::get_file(f.d / "r"), "cd\nef");
  EXPECT_EQ(f.t.buffer()->name, "*scratch*");
  EXPECT_TRUE(f.t.buffer()->fileName.empty());

  f.t.load("ab|cd\n");
  f.t.window()->markLine = nullptr;
  f.command("write-region", "r2\r");
  EXPECT_EQ(f.t.last_message(), "No mark in this window");
  EXPECT_FALSE(fs::exists(f.d / "r2"));
}

TEST(Save, ReadOnlyBufferAsksBeforeWriting) {
  FileEditor f;
  test::put_file(f.d / "v", "x\n");
  f.command("view-file", "v\r");
  f.run("C-x C-w C-u", "w\rn");
  EXPECT_EQ(f.t.last_message(), "Buffer is marked read-only, continue? (y or n) ");
  EXPECT_FALSE(fs::exists(f.d / "w"));
  f.run("C-x C-w C-u", "w\ry");
  EXPECT_EQ(test::get_file(f.d / "w"), "x\n");
  // Agreeing to the write also lifts the read-only mark from the buffer, which now belongs to w.
  EXPECT_FALSE(f.t.buffer()->flags & BF_READONLY);
}

TEST(Save, SaveSomeBuffersAsksForEach) {
  FileEditor f;
  f.visit_and_change("a", "a\n", "1");
  f.visit_and_change("b", "b\n", "2");
  // The buffers come up with b first, so n keeps b unsaved and y saves a.
  f.run("C-x s", "ny");
  EXPECT_TRUE(f.saw("Save file " + f.d / "b" + "? (y or n) "));
  EXPECT_TRUE(f.saw("Save file " + f.d / "a" + "? (y or n) "));
  EXPECT_EQ(test::get_file(f.d / "b"), "b\n");
  EXPECT_EQ(test::get_file(f.d / "a"), "1a\n");
  // Quitting at the question leaves b changed, so the next round asks about b alone and a single y
  // is enough.
  f.t.keys("C-x s C-g");
  EXPECT_EQ(test::get_file(f.d / "b"), "b\n");
  f.run("C-x s", "y");
  EXPECT_EQ(test::get_file(f.d / "b"), "2b\n");
  f.t.keys("C-x s");
  EXPECT_EQ(f.t.last_message(), "(No files need saving)");
}

TEST(Save, SaveSomeBuffersNamesAnUnnamedBuffer) {
  FileEditor f;
  f.t.type("scratch text");
  // One string answers two prompts: y to the question, then "named" as the file name.
  f.run("C-x s", "ynamed\r");
  EXPECT_TRUE(f.saw("Buffer *scratch* has no file name, save? (y or n) "));
  EXPECT_EQ(test::get_file(f.d / "named"), "scratch text");
  EXPECT_FALSE(f.t.buffer()->flags & BF_CHANGED);
}

TEST(Save, SaveAllBuffers) {
  FileEditor f;
  // With the query off, a changed buffer without a file name is skipped instead of asked about,
  // and that skip turns the final result into a failure.
  f.t.editor().text.queryOnAllChanged = false;
  f.t.type("unnamed");
  f.visit_and_change("a", "a\n", "1");
  f.visit_and_change("b", "b\n", "2");
  f.command("save-all-buffers");
  EXPECT_EQ(test::get_file(f.d / "a"), "1a\n");
  EXPECT_EQ(test::get_file(f.d / "b"), "2b\n");
  EXPECT_TRUE(f.saw("Skipping [*scratch*]"));
  EXPECT_EQ(f.t.last_message(), "Unable to write all buffers.");
  EXPECT_EQ(f.t.buffer()->name, "b");
  // The flags are set by hand so that the one changed buffer left to save here has a file name;
  // with nothing skipped, the call succeeds.
  f.t.buffer()->flags |= BF_CHANGED;
  buffer_find("*scratch*", false)->flags &= static_cast<uint8_t>(~BF_CHANGED);
  EXPECT_EQ(save_all_buffers(0, 1), TRUE);
}

TEST(Save, LineEndsOfABuffer) {
  FileEditor f;
  Buffer* bp = f.visit_and_change("f", "a\nb\n", "");
  f.command("set-write-cr", "y");
  EXPECT_TRUE(bp->stateFlags & BF_CRLF);
  // The text is the same but the bytes to be written are not. Without the changed mark, the save
  // below would report nothing to do.
  EXPECT_TRUE(bp->flags & BF_CHANGED);
  f.t.keys("C-x C-s");
  EXPECT_EQ(test::get_file(f.d / "f"), "a\r\nb\r\n");
  f.command("set-write-cr", "n");
  f.t.keys("C-x C-s");
  EXPECT_EQ(test::get_file(f.d / "f"), "a\nb\n");
}

// From the startup file set-write-cr sets the line ends of later buffers.
TEST(Save, DefaultLineEnds) {
  test::TestEditor t;
  // Each lookup uses a new name, so the buffer is created at that point and shows the default then
  // in force.
  EXPECT_FALSE(buffer_find("before", true)->stateFlags & BF_CRLF) << "new buffers write LF";
  EXPECT_EQ(eval_line("(set-write-cr \"Y\")"), TRUE);
  EXPECT_TRUE(buffer_find("after", true)->stateFlags & BF_CRLF);
  EXPECT_EQ(eval_line("(set-write-cr \"n\")"), TRUE);
  EXPECT_FALSE(buffer_find("later", true)->stateFlags & BF_CRLF);
  EXPECT_EQ(eval_line("(set-write-cr \"x\")"), FALSE);
}

// save-all-buffers asks for a name for a changed buffer without one, as the
// setting starts on.
TEST(Save, SaveAllBuffersNamesAnUnnamedBuffer) {
  FileEditor f;
  f.t.type("unnamed");
  f.visit_and_change("a", "a\n", "1");
  f.command("save-all-buffers", "scratch.txt\r");
  EXPECT_EQ(test::get_file(f.d / "a"), "1a\n");
  EXPECT_EQ(test::get_file(f.d / "scratch.txt"), "unnamed");
  EXPECT_FALSE(f.saw("Skipping [*scratch*]"));
  EXPECT_EQ(f.t.buffer()->name, "a") << "the current buffer comes back";
}

TEST(Save, QuerySaveBuffers) {
  FileEditor f;
  EXPECT_TRUE(f.t.editor().text.queryOnAllChanged) << "on from the start";
  f.command("query-save-buffers", "0\r");
  EXPECT_EQ(f.t.last_message(), "Query on all changed buffers disabled.");
  EXPECT_FALSE(f.t.editor().text.queryOnAllChanged);
  f.command("query-save-buffers", "1\r");
  EXPECT_EQ(f.t.last_message(), "Query on all changed buffers enabled.");
  EXPECT_TRUE(f.t.editor().text.queryOnAllChanged);
  // Tried while the setting is on, so an empty answer read as 0 would be noticed.
  f.command("query-save-buffers", "\r");
  EXPECT_TRUE(f.t.editor().text.queryOnAllChanged) << "an empty answer changes nothing";
  f.command("query-save-buffers", "0\r");
  EXPECT_FALSE(f.t.editor().text.queryOnAllChanged);
}

}  // namespace
}  // namespace quern
