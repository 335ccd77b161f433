// Autosave: incremental copies on the timer, their names, the journal, and
// what a failed write leaves behind.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "files/autosave.h"
#include "minibuffer/echo.h"
#include "files/autosave_support.h"
#include "files/visit.h"
#include "frontend/input_queue.h"
#include "startup/timer.h"

namespace quern {
namespace {

namespace fs = std::filesystem;
using test::AutosaveEditor;

TEST(Autosave, IncrementalNames) {
  struct Case {
    const char* file;
    const char* incremental;
  } cases[] = {
      {"/d/main.c", "/d/main.%%c"},
      {"/d/main.cpp", "/d/main.%%cpp"},  // the whole extension: main.c and main.cpp differ
      {"/d/makefile", "/d/makefile.%%#"},
      {"/d/notes.", "/d/notes.%%#"},
      {"/d/a.b/file", "/d/a.b/file.%%#"},  // a dot in a directory is no extension
      {"/d/.profile", "/d/.%%profile"},
      {"/d/my file.tar.gz", "/d/my file.tar.%%gz"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(incremental_name(c.file), c.incremental) << c.file;
}

// While a prompt waits, the pass still writes the copies, without a word on
// the echo line the prompt is using.
TEST(Autosave, QuietWhileAPromptWaits) {
  AutosaveEditor f;
  f.visit_and_change("f.c", "x\n", "y");
  size_t before = 0;
  std::string echoDuring;
  f.t.fe().onIdle = [&] {
    if (before != 0) return;
    before = f.t.messages().size();
    f.pass_interval();
    echoDuring = f.t.echo();
    queue_key(0x07);  // C-g
  };
  f.run("M-x", "");
  f.t.fe().onIdle = nullptr;
  EXPECT_EQ(test::get_file(f.d / "f.%%c"), "yx\n");
  EXPECT_EQ(echoDuring, "M-x ") << "the prompt's line is left alone";
  EXPECT_EQ(f.journal(), test::journal_of({f.d / "f.c"}));
}

// With -nolog the copies are still made, and no journal.
TEST(Autosave, NoJournalWithNolog) {
  AutosaveEditor f;
  f.t.editor().startup.noJournal = true;
  f.visit_and_change("f.c", "x\n", "y");
  f.pass_interval();
  EXPECT_TRUE(f.has("f.%%c"));
  EXPECT_FALSE(f.has("quern.inc"));
}

// A fatal error ends the program, after writing the copies.
TEST(AutosaveDeathTest, FatalEndSavesFirst) {
  std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from this state
  AutosaveEditor f;
  f.visit_and_change("f.c", "x\n", "saved by the fatal end ");
  EXPECT_EXIT(message_box("Unable to allocate arg array!", true), testing::ExitedWithCode(1), "");
  GTEST_FLAG_SET(death_test_style, style);
  EXPECT_EQ(test::get_file(f.d / "f.%%c"), "saved by the fatal end x\n");
  EXPECT_EQ(f.journal(), test::journal_of({f.d / "f.c"}));
}

// A changed file gets its copy once the interval has gone by, the journal
// lists it, and a save takes both away again.
TEST(Autosave, CopyAfterTheIntervalRemovedBySave) {
  AutosaveEditor f;
  Buffer* bp = f.visit_and_change("main.c", "int x;\n", "// ");
  clock_advance(test::INTERVAL_MS);
  EXPECT_FALSE(f.has("main.%%c")) << "the interval has to be passed, not only reached";
  clock_advance(test::TICK_MS);
  ASSERT_TRUE(f.has("main.%%c"));
  EXPECT_EQ(test::get_file(f.d / "main.%%c"), "// int x;\n");
  EXPECT_EQ(test::get_file(f.d / "main.c"), "int x;\n") << "the file itself is not touched";
  EXPECT_TRUE(f.saw("Autosaving..."));
  EXPECT_TRUE(f.saw("Wrote " + f.d / "main.%%c"));
  EXPECT_EQ(f.journal(), test::journal_of({f.d / "main.c"}));
  EXPECT_EQ(bp->flags & (BF_CHANGED | BF_EDITED), BF_CHANGED) << "changed, but all autosaved";
  EXPECT_TRUE(bp->stateFlags & BF_INCFILE);

  f.t.keys("C-x C-s");
  EXPECT_FALSE(f.has("main.%%c"));
  EXPECT_FALSE(f.has("quern.inc")) << "no buffer has a copy left";
  EXPECT_FALSE(bp->stateFlags & BF_INCFILE);
}

// Only buffers with changes not yet autosaved are written; the next pass
// leaves an unchanged copy alone.
TEST(Autosave, OnlyNewChangesAreWritten) {
  AutosaveEditor f;
  f.visit_and_change("a", "a\n", "1");
  f.pass_interval();
  test::put_file(f.d / "a.%%#", "marker");
  f.pass_interval();
  EXPECT_EQ(test::get_file(f.d / "a.%%#"), "marker") << "nothing new to write";
  f.t.type("2");
  f.pass_interval();
  EXPECT_EQ(test::get_file(f.d / "a.%%#"), "12a\n");
}

// Keys do not hold the pass back: a user who types without a pause still has
// a copy at most one interval old.
TEST(Autosave, TypingDoesNotPostponeThePass) {
  AutosaveEditor f;
  f.visit_and_change("t", "", "");
  for (int64_t ms = 0; ms <= test::INTERVAL_MS + test::TICK_MS; ms += 50) {
    f.t.type("x");
    clock_advance(50);
  }
  EXPECT_TRUE(f.has("t.%%#"));
}

TEST(Autosave, FocusLossSavesAtOnceAndSlowsTheTicks) {
  AutosaveEditor f;
  f.visit_and_change("f", "x\n", "y");
  focus_changed(false);
  clock_advance(0);
  EXPECT_EQ(test::get_file(f.d / "f.%%#"), "yx\n") << "the pass ran as the focus went";

  // Without the pass on focus loss, the 150 ticks of 2 s each take 5 minutes.
  f.command("set-autosave-on-lose-focus", "0\r");
  EXPECT_EQ(f.t.last_message(), "Save files on lose-focus disabled.");
  f.t.type("z");  // a key brings the focus back
  focus_changed(false);
  clock_advance(test::INTERVAL_MS * 10);
  EXPECT_EQ(test::get_file(f.d / "f.%%#"), "yx\n");
  clock_advance(150 * 2000 + 2000 - test::INTERVAL_MS * 10);
  EXPECT_EQ(test::get_file(f.d / "f.%%#"), "yzx\n");
}

TEST(Autosave, SetAutosaveInc) {
  struct Case {
    const char* keys;
    const char* typed;
    const char* message;
    bool on;
    int ticks;
  } cases[] = {
      {"M-x", "set-autosave-inc\r5\r", "Done.", true, 50},
      {"M-x", "set-autosave-inc\r0\r", "Autosave disabled.", false, 150},
      {"M-x", "set-autosave-inc\r-3\r", "Autosave disabled.", false, 150},
      {"M-x", "set-autosave-inc\r3277\r", "Number is too large for this CPU architecture!", true, 150},
      {"M-x", "set-autosave-inc\r3276\r", "Done.", true, 32760},
      {"M-x", "set-autosave-inc\rsoon\r", "Done.", true, 150},  // not a number: as it was
      {"C-u 7 M-x", "set-autosave-inc\r", "Done.", true, 70},   // a count sets it, unasked
  };
  for (const Case& c : cases) {
    AutosaveEditor f;
    f.run(c.keys, c.typed);
    EXPECT_EQ(f.t.last_message(), c.message) << c.typed;
    EXPECT_EQ(f.t.editor().files.autosaveOn, c.on) << c.typed;
    EXPECT_EQ(f.t.editor().files.autosaveTicks, c.ticks) << c.typed;
  }
  AutosaveEditor f;
  std::string asked;
  f.t.fe().onIdle = [&] {
    if (!asked.empty()) return;
    asked = f.t.echo();
    queue_text("9\r");
  };
  f.command("set-autosave-inc");
  f.t.fe().onIdle = nullptr;
  EXPECT_EQ(asked, "Autosave set to ~15 secs: ");
  EXPECT_EQ(f.t.editor().files.autosaveTicks, 90);
}

TEST(Autosave, SwitchedOffSaysSoAtEachInterval) {
  AutosaveEditor f;
  f.visit_and_change("f", "x\n", "y");
  f.command("set-autosave-inc", "0\r");
  size_t before = f.t.messages().size();
  f.pass_interval();
  f.pass_interval();
  EXPECT_FALSE(f.has("f.%%#"));
  EXPECT_EQ(std::count(f.t.messages().begin() + static_cast<long>(before), f.t.messages().end(),
                       "Autosave disabled."),
            2);
}

TEST(Autosave, DisabledForOneBuffer) {
  AutosaveEditor f;
  Buffer* a = f.visit_and_change("a", "a\n", "1");
  f.command("disable-autosave-on-buffer", "0\r");
  EXPECT_EQ(f.t.last_message(), "Autosave-buffer disabled.");
  f.visit_and_change("b", "b\n", "2");
  f.pass_interval();
  EXPECT_FALSE(f.has("a.%%#"));
  EXPECT_TRUE(f.has("b.%%#"));
  EXPECT_TRUE(a->flags & BF_EDITED) << "its changes are still not autosaved";
  show_buffer_here(a);
  f.t.queue("C-u M-x");
  f.t.type("disable-autosave-on-buffer\r");
  EXPECT_EQ(f.t.last_message(), "Autosave-buffer enabled.");
}

// An unnamed buffer with changes is saved under its name and ".qrn" in the
// current directory, never over a file or copy that is there already.
TEST(Autosave, UnnamedBuffersGetAQrnName) {
  AutosaveEditor f;
  f.pass_interval();
  EXPECT_TRUE(f.t.buffer()->fileName.empty()) << "an unchanged *scratch* keeps no name";
  test::put_file(f.d / "scratch.qrn", "someone's file");
  f.t.type("typed");
  f.pass_interval();
  EXPECT_EQ(f.t.buffer()->fileName, f.d / "scratch-2.qrn");
  EXPECT_EQ(test::get_file(f.d / "scratch-2.%%qrn"), "typed");
  EXPECT_EQ(test::get_file(f.d / "scratch.qrn"), "someone's file");
  EXPECT_EQ(f.journal(), test::journal_of({f.d / "scratch-2.qrn"}));
}

// A copy is as private as its file, and the journal is private.
TEST(Autosave, CopiesKeepTheFilesPermissions) {
  AutosaveEditor f;
  test::put_file(f.d / "secret", "pin 1234\n");
  fs::permissions(f.d / "secret", fs::perms::owner_read | fs::perms::owner_write);
  f.visit_and_change("secret", "pin 1234\n", "x");
  fs::permissions(f.d / "secret", fs::perms::owner_read | fs::perms::owner_write);
  f.pass_interval();
  EXPECT_EQ(fs::status(f.d / "secret.%%#").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(f.d / "quern.inc").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A symbolic link where the copy goes is never written through.
TEST(Autosave, ALinkInPlaceOfTheCopyIsNotFollowed) {
  AutosaveEditor f;
  test::put_file(f.d / "victim", "keep\n");
  f.visit_and_change("f.c", "x\n", "y");
  fs::create_symlink(f.d / "victim", f.d / "f.%%c");
  f.pass_interval();
  EXPECT_EQ(test::get_file(f.d / "victim"), "keep\n");
  EXPECT_TRUE(f.t.buffer()->flags & BF_EDITED);
}

// Any step of the copy's write failing (as on a full disk) leaves the old
// copy whole and the changes marked, so that the next pass tries again.
TEST(Autosave, FailedCopyKeepsTheOldOne) {
  for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
    AutosaveEditor f;
    Buffer* bp = f.visit_and_change("f.c", "x\n", "1");
    f.pass_interval();
    ASSERT_EQ(test::get_file(f.d / "f.%%c"), "1x\n");
    f.t.type("2");
    f.t.editor().files.writeFault = [step](std::string_view target, WriteStep s) {
      return s == step && target.ends_with(".%%c");
    };
    f.pass_interval();
    EXPECT_TRUE(f.saw("Unable to write " + f.d / "f.%%c")) << static_cast<int>(step);
    EXPECT_EQ(test::get_file(f.d / "f.%%c"), "1x\n") << static_cast<int>(step);
    EXPECT_EQ(bp->flags & (BF_CHANGED | BF_EDITED), BF_CHANGED | BF_EDITED) << static_cast<int>(step);
    EXPECT_EQ(test::dir_names(f.d.dir()), (std::vector<std::string>{"f.%%c", "f.c", "quern.inc"}))
        << "no temporary file left";
    f.t.editor().files.writeFault = nullptr;
    f.pass_interval();
    EXPECT_EQ(test::get_file(f.d / "f.%%c"), "12x\n") << static_cast<int>(step);
  }
}

// A save that fails leaves the file, the copy and the journal as they were,
// and the buffer modified.
TEST(Autosave, FailedSaveKeepsFileAndCopy) {
  AutosaveEditor f;
  f.t.editor().files.makeBackups = false;
  Buffer* bp = f.visit_and_change("f.c", "old\n", "new ");
  f.pass_interval();
  f.t.editor().files.writeFault = [](std::string_view target, WriteStep s) {
    return s == WriteStep::Sync && target.ends_with("/f.c");
  };
  f.t.keys("C-x C-s");
  EXPECT_EQ(f.t.last_message(), "Write I/O error!");
  EXPECT_EQ(test::get_file(f.d / "f.c"), "old\n");
  EXPECT_EQ(test::get_file(f.d / "f.%%c"), "new old\n");
  EXPECT_EQ(f.journal(), test::journal_of({f.d / "f.c"}));
  EXPECT_TRUE(bp->flags & BF_CHANGED);
  EXPECT_TRUE(bp->stateFlags & BF_INCFILE);
}

TEST(Autosave, JournalThatCannotBeWritten) {
  AutosaveEditor f;
  f.visit_and_change("f.c", "x\n", "y");
  f.t.editor().files.writeFault = [](std::string_view target, WriteStep s) { return target.ends_with("quern.inc"); };
  f.pass_interval();
  EXPECT_TRUE(f.saw("Can't create incremental save log " + f.d / "quern.inc" + "."));
  EXPECT_TRUE(f.has("f.%%c")) << "the copy is there all the same";
  EXPECT_FALSE(f.has("quern.inc"));
}

// A copy older than the file is old news and goes without a word; a newer one
// is announced and, until the user recovers it or saves, never overwritten.
TEST(Autosave, CopiesFoundOnVisit) {
  {
    AutosaveEditor f;
    test::put_file(f.d / "old.c", "file\n");
    test::put_file(f.d / "old.%%c", "older copy\n");
    test::set_mtime(f.d / "old.%%c", -60);
    f.run("C-x C-f", "old.c\r");
    EXPECT_FALSE(f.has("old.%%c"));
    EXPECT_FALSE(f.saw("Incremental save file found; consider recover-file..."));
  }
  AutosaveEditor f;
  test::put_file(f.d / "new.c", "file\n");
  test::set_mtime(f.d / "new.c", -60);
  test::put_file(f.d / "new.%%c", "crash copy\n");
  f.run("C-x C-f", "new.c\r");
  EXPECT_TRUE(f.saw("Incremental save file found; consider recover-file..."));
  f.t.type("edit ");
  f.pass_interval();
  EXPECT_EQ(test::get_file(f.d / "new.%%c"), "crash copy\n");
  EXPECT_TRUE(f.t.buffer()->flags & BF_EDITED);
  f.t.keys("C-x C-s");
  EXPECT_EQ(test::get_file(f.d / "new.%%c"), "crash copy\n") << "a copy the run did not write stays";
  f.t.type("more ");
  f.pass_interval();
  EXPECT_EQ(test::get_file(f.d / "new.%%c"), "edit more file\n") << "saved: the file is newer than the copy";
}

// The journal names a file before its first copy is put in place: a crash
// between the two never leaves a copy that no journal lists.
TEST(Autosave, JournalBeforeTheFirstCopy) {
  AutosaveEditor f;
  f.visit_and_change("f.c", "x\n", "y");
  std::string journalAtRename = "(not seen)";
  f.t.editor().files.writeFault = [&](std::string_view target, WriteStep s) {
    if (s == WriteStep::Rename && target.ends_with(".%%c")) journalAtRename = f.journal();
    return false;
  };
  f.pass_interval();
  EXPECT_EQ(journalAtRename, test::journal_of({f.d / "f.c"}));
  // A first copy that cannot be written takes its name off the journal again.
  f.visit_and_change("g.c", "x\n", "y");
  f.t.editor().files.writeFault = [](std::string_view target, WriteStep s) { return target.ends_with("g.%%c"); };
  f.pass_interval();
  EXPECT_EQ(f.journal(), test::journal_of({f.d / "f.c"}));
  EXPECT_FALSE(f.t.buffer()->stateFlags & BF_INCFILE);
}

// A buffer that goes away takes its copy and its journal line with it.
TEST(Autosave, RemovedBufferTakesItsCopy) {
  AutosaveEditor f;
  Buffer* a = f.visit_and_change("a", "a\n", "1");
  f.visit_and_change("b", "b\n", "2");
  f.pass_interval();
  ASSERT_EQ(f.journal(), test::journal_of({f.d / "b", f.d / "a"}));
  buffer_remove(a);
  EXPECT_FALSE(f.has("a.%%#"));
  EXPECT_TRUE(f.has("b.%%#"));
  EXPECT_EQ(f.journal(), test::journal_of({f.d / "b"}));
}

// Marking a buffer unchanged leaves nothing to recover.
TEST(Autosave, UnchangedAgainDropsTheCopy) {
  AutosaveEditor f;
  f.visit_and_change("a", "a\n", "1");
  f.pass_interval();
  f.command("toggle-modified-state");
  EXPECT_FALSE(f.has("a.%%#"));
  EXPECT_FALSE(f.has("quern.inc"));
}

// A small file system of its own, mounted for one test (root only).
class SmallDisk {
 public:
  SmallDisk(const std::string& dir, const char* size) : dir_(dir) {
    fs::create_directory(dir);
    std::string options = std::string("size=") + size;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted_ = true;
    else
      error_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string error_;
};

// The real thing: a disk that fills up. The save and the copy fail with the
// usual messages, the old file and the old copy stay whole, the buffer stays
// modified, and no temporary file is left taking up the room.
TEST(Autosave, FullDisk) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; the injected write errors cover these paths";
  AutosaveEditor f;
  SmallDisk disk(f.d / "small", "256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << ")";
  f.t.editor().files.makeBackups = false;
  const std::string file = f.d / "small/f.txt";
  const std::string old(60 * 1024, 'o');
  test::put_file(file, old);
  f.run("C-x C-f", "small/f.txt\r");
  Buffer* bp = f.t.buffer();
  f.t.type("1");
  f.pass_interval();
  ASSERT_EQ(bp->fileName, file);
  ASSERT_TRUE(test::get_file(f.d / "small/f.%%txt") == "1" + old) << f.t.last_message();

  line_insert_text(std::string(100 * 1024, 'n'));
  f.t.keys("C-x C-s");
  EXPECT_EQ(f.t.last_message(), "Write I/O error!");
  EXPECT_TRUE(test::get_file(file) == old);
  EXPECT_TRUE(bp->flags & BF_CHANGED);

  f.pass_interval();
  EXPECT_TRUE(f.saw("Unable to write " + f.d / "small/f.%%txt"));
  EXPECT_TRUE(test::get_file(f.d / "small/f.%%txt") == "1" + old) << "the old copy is whole";
  EXPECT_TRUE(bp->flags & BF_EDITED) << "to be tried again";
  EXPECT_EQ(test::dir_names(f.d / "small"), (std::vector<std::string>{"f.%%txt", "f.txt"}));
  EXPECT_EQ(f.journal(), test::journal_of({file}));
}

}  // namespace
}  // namespace quern
