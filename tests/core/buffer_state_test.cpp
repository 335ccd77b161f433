// Switching a buffer's read-only and changed states, and its file's permission.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/editor.h"
#include "core/undo.h"
#include "files/file_support.h"
#include "support/harness.h"

namespace quern {
namespace {

// The M-x is only queued, so the name and the return typed after it are there to answer its
// prompt.
void command(test::TestEditor& t, const char* name) {
  t.queue("M-x");
  t.type(std::string(name) + "\r");
}

TEST(BufferState, ReadOnlyFlipsExceptForInternalBuffers) {
  test::TestEditor t;
  t.load("text|\n");
  command(t, "toggle-read-only");
  EXPECT_TRUE(t.buffer()->flags & BF_READONLY);
  // The point is behind the last letter, so an x that gets through gives textx and a refused one
  // leaves text.
  t.keys("x");
  EXPECT_EQ(t.text(), "text\n");
  EXPECT_EQ(t.last_message(), "Readonly buffer.");
  command(t, "toggle-read-only");
  t.keys("x");
  EXPECT_EQ(t.text(), "textx\n");

  // BF_INTERNAL is kept in stateFlags, not in flags with BF_READONLY. The buffer is writable at
  // this moment, so the clear flag below shows that the refused command changed nothing.
  t.buffer()->stateFlags |= BF_INTERNAL;
  command(t, "toggle-read-only");
  EXPECT_EQ(t.last_message(), "Can't change state of buffer.");
  EXPECT_FALSE(t.buffer()->flags & BF_READONLY);
}

TEST(BufferState, ModifiedStateFlipsAndForgetsTouchedLinesAndUndo) {
  test::TestEditor t;
  t.load("|\n");
  t.keys("a b");
  ASSERT_TRUE(t.buffer()->flags & BF_CHANGED);
  command(t, "toggle-modified-state");
  EXPECT_FALSE(t.buffer()->flags & (BF_CHANGED | BF_EDITED));
  EXPECT_FALSE(t.buffer()->headerLine->next->flags & LINE_TOUCHED);
  // Clearing the changed state also drops the undo records, so this undo finds nothing to take
  // back.
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "ab\n") << "an unchanged buffer has no history to undo";
  command(t, "toggle-modified-state");
  EXPECT_TRUE(t.buffer()->flags & BF_CHANGED);
  EXPECT_TRUE(t.buffer()->flags & BF_EDITED);
}

TEST(BufferState, FileReadOnlyFollowsTheFile) {
  test::FileEditor f;
  test::put_file(f.d / "notes.txt", "n\n");
  f.run("C-x C-f", "notes.txt\r");
  command(f.t, "toggle-file-read-only");
  struct stat st {};
  ASSERT_EQ(stat((f.d / "notes.txt").c_str(), &st), 0);
  // Root can write to a file whatever its mode bits say, so these two checks are for other users.
  if (geteuid() != 0) {
    EXPECT_FALSE(st.st_mode & S_IWUSR);
    EXPECT_TRUE(f.t.buffer()->flags & BF_READONLY);
  }
  command(f.t, "toggle-file-read-only");
  ASSERT_EQ(stat((f.d / "notes.txt").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  EXPECT_FALSE(f.t.buffer()->flags & BF_READONLY);

  command(f.t, "show-filename");
  EXPECT_EQ(f.t.last_message(), "Filename: " + (f.d / "notes.txt"));

  // No such file was made, so there is no permission to change and the command must report it.
  f.t.buffer()->fileName = f.d / "missing.txt";
  command(f.t, "toggle-file-read-only");
  EXPECT_EQ(f.t.last_message(), "Can't change readonly state on file.");
}

}  // namespace
}  // namespace quern
