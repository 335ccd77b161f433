// Files that change on disk under their buffers: telling, asking and
// reading them again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "files/autosave_support.h"
#include "files/filestamp.h"
#include "files/visit.h"
#include "frontend/input_queue.h"

namespace quern {
namespace {

namespace fs = std::filesystem;
using test::AutosaveEditor;

// Any difference of time (either way) or of size is a change; a file that is
// gone is not.
TEST(Reread, WhatCountsAsAChange) {
  AutosaveEditor f;
  Buffer* bp = f.visit_and_change("f", "12345\n", "");
  EXPECT_FALSE(file_changed_on_disk(bp));
  test::set_mtime(f.d / "f", -3600);
  EXPECT_TRUE(file_changed_on_disk(bp)) << "touched back to an older time";
  store_file_time(bp->fileName, bp);
  struct stat st {};
  ::stat((f.d / "f").c_str(), &st);
  test::put_file(f.d / "f", "54321\n");  // same size
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  utimensat(AT_FDCWD, (f.d / "f").c_str(), times, 0);
  EXPECT_FALSE(file_changed_on_disk(bp)) << "same time and size";
  test::put_file(f.d / "f", "543210\n");
  utimensat(AT_FDCWD, (f.d / "f").c_str(), times, 0);
  EXPECT_TRUE(file_changed_on_disk(bp)) << "same time, other size";
  fs::remove(f.d / "f");
  EXPECT_FALSE(file_changed_on_disk(bp)) << "a deleted file never asks for a reread";
}

// With edit-time checking on, an edit of a buffer whose file changed asks
// once: no lets the edit through and syncs the time; yes reads the file and
// drops the edit.
TEST(Reread, CheckBeforeAnEdit) {
  AutosaveEditor f;
  Buffer* bp = f.visit_and_change("f", "disk 1\n", "");
  f.command("toggle-check-file-timestamp");
  EXPECT_EQ(f.t.last_message(), "Timestamp checking is enabled during editting.");
  test::put_file(f.d / "f", "disk 2\n!\n");
  std::string asked;
  f.t.fe().onIdle = [&] {
    if (!asked.empty()) return;
    asked = f.t.echo();
    queue_text("no\r");
  };
  f.t.type("a");
  f.t.fe().onIdle = nullptr;
  EXPECT_EQ(asked, "File changed on disk! Reread file? (yes or no) ");
  EXPECT_TRUE(f.saw("Timestamp synced."));
  f.t.type("b");
  EXPECT_EQ(test::joined_lines(bp), "abdisk 1\n") << "asked once; both edits went in";

  test::put_file(f.d / "f", "disk 3\n");
  f.t.type("cyes\r");
  EXPECT_EQ(test::joined_lines(bp), "disk 3\n") << "read again, the edit dropped";
  EXPECT_FALSE(bp->flags & BF_CHANGED);

  f.command("toggle-check-file-timestamp");
  EXPECT_EQ(f.t.last_message(), "Timestamp checking is disabled during editting.");
  test::put_file(f.d / "f", "disk 4, longer\n");
  int beeps = f.t.beeps();
  f.t.type("d");
  EXPECT_EQ(f.t.beeps(), beeps) << "no question with checking off";
}

// revert-buffer reads the file again and keeps the point's line; a modified
// buffer is asked about first, and its copy goes with its changes.
TEST(Reread, RevertBuffer) {
  AutosaveEditor f;
  Buffer* bp = f.visit_and_change("f", "1\n2\n3\n", "");
  f.t.keys("C-n C-n");
  f.t.type("x");
  f.pass_interval();
  ASSERT_TRUE(f.has("f.%%#"));
  test::put_file(f.d / "f", "one\ntwo\nthree\nfour\n");
  f.command("revert-buffer", "\rn");
  EXPECT_TRUE(f.saw("Buffer 'f' modified, re-read? (y or n) "));
  EXPECT_EQ(test::joined_lines(bp), "1\n2\nx3\n");
  f.command("revert-buffer", "\ry");
  EXPECT_EQ(test::joined_lines(bp), "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(line_number(bp, f.t.window()->dotLine), 3);
  EXPECT_FALSE(bp->flags & BF_CHANGED);
  EXPECT_FALSE(f.has("f.%%#")) << "the changes were given up";
  EXPECT_FALSE(f.has("quern.inc"));
  AutosaveEditor scratch;
  scratch.command("reread-file", std::string(scratch.d / "nothing") + "\r");
  EXPECT_EQ(scratch.t.last_message(), "Failed to find buffer " + scratch.d / "nothing" + "!");
}

// A reread that stops half way leaves the buffer counted as changed (and,
// holding part of the file, read-only).
TEST(Reread, FailedRereadKeepsTheBufferChanged) {
  AutosaveEditor f;
  Buffer* bp = f.visit_and_change("f", "short\n", "x");
  test::put_file(f.d / "f", "short\n" + std::string(100, 'l') + "\n");
  f.t.editor().files.lineLimit = 50;
  f.command("revert-buffer", "\ry");
  EXPECT_TRUE(f.saw("Line is too large for this CPU architecture!"));
  EXPECT_TRUE(bp->flags & BF_CHANGED);
  EXPECT_TRUE(bp->flags & BF_READONLY);
}

// A log followed with set-reread: coming back to it shows the new end, with
// the point on the last line when it was there.
TEST(Reread, GrowingLogFollowsItsEnd) {
  AutosaveEditor f;
  test::put_file(f.d / "log", "one\n");
  f.run("C-x C-f", "log\r");
  Buffer* log = f.t.buffer();
  f.command("set-reread", "1\r");
  EXPECT_EQ(f.t.last_message(), "Auto Reread for log is enabled.");
  f.t.keys("M->");
  f.run("C-x C-f", "other\r");
  test::put_file(f.d / "log", "one\ntwo\nthree\n");
  f.t.keys("C-l");  // the first pass with the other buffer current looks
  EXPECT_EQ(test::joined_lines(log), "one\ntwo\nthree\n");
  EXPECT_EQ(f.t.buffer()->name, "other");
  show_buffer_here(log);
  EXPECT_EQ(f.t.window()->dotLine, log->headerLine->prev) << "on the last line";

  // Not followed: the point stays on its line.
  f.t.keys("M-<");
  f.run("C-x C-f", "other\r");
  test::put_file(f.d / "log", "one\ntwo\nthree\nfour\n");
  f.t.keys("C-l");
  show_buffer_here(log);
  EXPECT_EQ(test::joined_lines(log), "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(line_number(log, f.t.window()->dotLine), 1);
}

// '%' in a buffer name is shown, never taken as a format.
TEST(Reread, SetRereadWithAnOddName) {
  AutosaveEditor f;
  f.visit_and_change("100%s", "x\n", "");
  f.command("set-reread", "1\r");
  EXPECT_EQ(f.t.last_message(), "Auto Reread for 100%s is enabled.");
  EXPECT_TRUE(f.t.buffer()->stateFlags & BF_AUTOREREAD);
}

// The buffer follows the file's write permission, except that a text read
// only in part stays read-only.
TEST(Reread, ReadOnlyStateFollowsTheDisk) {
  AutosaveEditor f;
  Buffer* bp = f.visit_and_change("f", "x\n", "");
  bp->flags |= BF_READONLY;
  f.command("reread-all-changed-files");
  EXPECT_FALSE(bp->flags & BF_READONLY) << "the file can be written";
  bp->flags |= BF_READONLY;
  bp->stateFlags |= BF_PARTIAL;
  f.command("reread-all-changed-files");
  EXPECT_TRUE(bp->flags & BF_READONLY) << "a partial text is never saved over the file";
}

// A read-only attribute set on disk shows even when the text did not change.
TEST(Reread, ReadOnlyFileMakesAReadOnlyBuffer) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file: a read-only file cannot be made";
  AutosaveEditor f;
  Buffer* bp = f.visit_and_change("f", "x\n", "");
  fs::permissions(f.d / "f", fs::perms::owner_read);
  f.command("reread-all-changed-files");
  EXPECT_TRUE(bp->flags & BF_READONLY);
}

}  // namespace
}  // namespace quern
