// Recovery after a crash: the journal a run leaves, the *Unsaved* list the
// next run makes of it, and reading the incremental copies back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "files/autosave_support.h"
#include "files/recover.h"
#include "files/visit.h"
#include "frontend/input_queue.h"
#include "startup/startup.h"

namespace quern {
namespace {

// One run of the editor on a directory that outlives it: the home and the
// current directory both. Ending it without the end-of-run clean-up is what
// a crash leaves behind.
struct EditorRun {
  test::TestEditor t;
  explicit EditorRun(const test::ScratchDir& d) {
    t.editor().startup.homeDir = d.dir();
    t.editor().files.currentDirectory = d.dir();
  }
  void command(std::string_view name, std::string_view typed = {}) {
    t.queue("M-x");
    t.type(std::string(name) + "\r" + std::string(typed));
  }
  bool saw(std::string_view message) {
    for (const auto& m : t.messages())
      if (m == message) return true;
    return false;
  }
};

// Names a journal must carry whole: blanks anywhere, a newline, a carriage
// return, a backslash, a tab, and bytes that are not ASCII (valid UTF-8 and not).
const std::vector<std::string> kOddNames = {
    "my file.txt",      "line\nbreak.txt", "cr\rname",  "back\\slash.c", "tab\tname",
    "na\xc3\xafve \xc3\xbc.txt", "raw \xff\xfe.bin",  "trailing blank ", " leading",
};

TEST(Journal, LinesCarryEveryPathWhole) {
  for (const std::string& name : kOddNames) {
    std::string path = "/home/u/" + name;
    std::string line = test::journal_of({path});
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "one line: " << path;
    line.pop_back();
    EXPECT_EQ(journal_line_path(line), path);
    EXPECT_EQ(journal_line_path(line + "\r"), path) << "a CR LF line end is no part of the path";
  }
  EXPECT_EQ(journal_line_path(" /plain/old style "), "/plain/old style");
  for (const char* bad : {"", " ", "  ", "/no/blanks", " relative/name ", " /no/trailing/blank",
                          "A Journal file has been found.  It lists the above files as"})
    EXPECT_EQ(journal_line_path(bad), std::nullopt) << bad;
  EXPECT_EQ(journal_line_path(" /" + std::string(20000, 'x') + " "), std::nullopt) << "bounded";
}

// The whole road: a run edits files with odd names and is killed after an
// autosave; the next run lists them in *Unsaved*, and recover-all-files
// brings every edit back into buffers marked modified. The files on disk
// were never touched.
TEST(Recovery, CrashAndRecoverAllFiles) {
  test::ScratchDir d;
  {
    EditorRun crashed(d);
    for (size_t i = 0; i < kOddNames.size(); ++i) {
      test::put_file(d / kOddNames[i], "original\n");
      ASSERT_EQ(visit_file(d / kOddNames[i], 0), TRUE) << kOddNames[i];
      crashed.t.type("edit " + std::to_string(i) + " ");
    }
    clock_advance(test::INTERVAL_MS + test::TICK_MS);
    std::string journal = test::get_file(d / "quern.inc");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), static_cast<long>(kOddNames.size()));
  }
  EditorRun next(d);
  next.command("%-crash-check");
  EXPECT_EQ(next.t.fe().boxes, std::vector<std::string>{"Continue to log all changed files?"});
  Buffer* list = buffer_find("*Unsaved*", false);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->flags & BF_READONLY);
  EXPECT_TRUE(list->windowCount > 0) << "shown";
  EXPECT_EQ(next.t.buffer()->name, "*scratch*") << "the current window stays";
  size_t listed = 0;
  std::string text;
  for (Line* lp = list->headerLine->next; lp != list->headerLine; lp = lp->next) {
    if ((lp->flags & LINE_LISTED) && lp->used > 0) ++listed;
    text += line_string(lp) + "\n";
  }
  EXPECT_EQ(listed, kOddNames.size());
  EXPECT_NE(text.find("A Journal file has been found.  It lists the above files as"), std::string::npos);
  EXPECT_NE(text.find("(Double-click on a filename to recover.)"), std::string::npos);

  int beeps = next.t.beeps();
  next.command("recover-all-files");
  EXPECT_EQ(next.t.beeps(), beeps) << next.t.last_message();
  for (size_t i = 0; i < kOddNames.size(); ++i) {
    Buffer* bp = find_file_buffer(d / kOddNames[i]);
    ASSERT_NE(bp, nullptr) << kOddNames[i];
    EXPECT_EQ(test::joined_lines(bp), "edit " + std::to_string(i) + " original\n") << kOddNames[i];
    EXPECT_TRUE(bp->flags & BF_CHANGED) << kOddNames[i];
    EXPECT_EQ(bp->fileName, d / kOddNames[i]);
    EXPECT_EQ(test::get_file(d / kOddNames[i]), "original\n");
  }

  // Kept logging: the recovered buffers are this run's now, and a save
  // puts the text in the file and the copy away.
  Buffer* first = find_file_buffer(d / kOddNames[0]);
  show_buffer_here(first);
  next.t.keys("C-x C-s");
  EXPECT_EQ(test::get_file(d / kOddNames[0]), "edit 0 original\n");
  EXPECT_FALSE(std::filesystem::exists(incremental_name(d / kOddNames[0])));
  std::string journal = test::get_file(d / "quern.inc");
  EXPECT_EQ(journal.find(test::journal_of({d / kOddNames[0]})), std::string::npos);
  EXPECT_NE(journal.find(test::journal_of({d / kOddNames[1]})), std::string::npos);
}

// e (or a double click) on a line of the list recovers the file it names,
// blanks and all.
TEST(Recovery, TheListKeyRecoversTheFileOfItsLine) {
  test::ScratchDir d;
  {
    EditorRun crashed(d);
    test::put_file(d / "a file.txt", "original\n");
    ASSERT_EQ(visit_file(d / "a file.txt", 0), TRUE);
    crashed.t.type("edited ");
    clock_advance(test::INTERVAL_MS + test::TICK_MS);
  }
  EditorRun next(d);
  next.command("%-crash-check");
  Buffer* list = buffer_find("*Unsaved*", false);
  ASSERT_NE(list, nullptr);
  next.t.keys("C-x o");
  ASSERT_EQ(next.t.buffer(), list);
  next.t.window()->dotLine = list->headerLine->next;
  next.t.keys("e");
  Buffer* bp = next.t.buffer();
  EXPECT_EQ(bp->fileName, d / "a file.txt");
  EXPECT_EQ(test::joined_lines(bp), "edited original\n");
  EXPECT_TRUE(bp->flags & BF_CHANGED);
  EXPECT_EQ(test::get_file(d / "a file.txt"), "original\n");
}

// At start-up the check runs before anything else, and the list stands
// beside the file the command line named.
TEST(Recovery, CheckedAtStartUp) {
  test::ScratchDir d;
  test::put_file(d / "f.c", "file\n");
  test::set_mtime(d / "f.c", -60);
  test::put_file(d / "f.%%c", "copy\n");
  test::put_file(d / "quern.inc", test::journal_of({d / "f.c"}));
  EditorRun run(d);
  const char* oldHome = std::getenv("QNHOME");
  std::string saved = oldHome ? oldHome : "";
  setenv("QNHOME", d.dir().c_str(), 1);
  startup_begin({"f.c"});
  while (run_startup_step())
    if (input_pending()) run.t.run_until_idle();
  if (oldHome)
    setenv("QNHOME", saved.c_str(), 1);
  else
    unsetenv("QNHOME");
  ASSERT_NE(buffer_find("*Unsaved*", false), nullptr);
  // Once start-up is done the list is shown in another window, as the
  // run-last command queued by the check asks.
  EXPECT_EQ(run.t.buffer()->name, "*Unsaved*");
  EXPECT_TRUE(run.saw("Incremental save file found; consider recover-file..."));
  run.t.keys("C-x o");
  EXPECT_EQ(run.t.buffer()->name, "f.c");
  run.command("recover-file", "\r");
  EXPECT_EQ(test::joined_lines(run.t.buffer()), "copy\n");
  EXPECT_TRUE(run.t.buffer()->flags & BF_CHANGED);
}

// A no to keeping on logging leaves the old journal for the next start, shows
// "nolog", and the list goes after the command.
TEST(Recovery, NoToLoggingKeepsTheJournal) {
  test::ScratchDir d;
  const std::string old = test::journal_of({d / "crashed.c"});
  test::put_file(d / "quern.inc", old);
  EditorRun run(d);
  run.t.fe().boxAnswers = {MB_NO};
  run.command("%-crash-check");
  EXPECT_EQ(buffer_find("*Unsaved*", false), nullptr);
  EXPECT_TRUE(run.t.editor().display.journalOff);
  test::put_file(d / "mine", "x\n");
  visit_file(d / "mine", 0);
  run.t.type("y");
  clock_advance(test::INTERVAL_MS + test::TICK_MS);
  EXPECT_TRUE(std::filesystem::exists(d / "mine.%%#")) << "copies are still made";
  EXPECT_EQ(test::get_file(d / "quern.inc"), old);
  autosave_end_of_run();
  EXPECT_EQ(test::get_file(d / "quern.inc"), old);
  EXPECT_FALSE(std::filesystem::exists(d / "mine.%%#"));
}

// A journal this run did not write and did not take over (another copy of
// the editor wrote it after this one started) is neither overwritten nor
// deleted.
TEST(Recovery, AnotherRunsJournalIsLeftAlone) {
  test::ScratchDir d;
  EditorRun run(d);
  const std::string other = test::journal_of({d / "theirs.c"});
  test::put_file(d / "quern.inc", other);
  test::put_file(d / "mine", "x\n");
  visit_file(d / "mine", 0);
  run.t.type("y");
  clock_advance(test::INTERVAL_MS + test::TICK_MS);
  EXPECT_TRUE(std::filesystem::exists(d / "mine.%%#"));
  EXPECT_EQ(test::get_file(d / "quern.inc"), other);
  autosave_end_of_run();
  EXPECT_EQ(test::get_file(d / "quern.inc"), other);
}

TEST(Recovery, EndOfRun) {
  for (int quitFlag : {1, 2}) {
    test::ScratchDir d;
    EditorRun run(d);
    test::put_file(d / "a", "a\n");
    test::put_file(d / "other.%%c", "left by a crash\n");
    visit_file(d / "a", 0);
    run.t.type("1");
    clock_advance(test::INTERVAL_MS + test::TICK_MS);
    ASSERT_TRUE(std::filesystem::exists(d / "quern.inc"));
    run.t.editor().dispatch.quitFlag = quitFlag;
    autosave_end_of_run();
    bool kept = quitFlag == 2;  // %-shootme keeps everything for recovery
    EXPECT_EQ(std::filesystem::exists(d / "quern.inc"), kept) << quitFlag;
    EXPECT_EQ(std::filesystem::exists(d / "a.%%#"), kept) << quitFlag;
    EXPECT_TRUE(std::filesystem::exists(d / "other.%%c")) << "not this run's copy";
  }
}

TEST(Recovery, Failures) {
  test::ScratchDir d;
  EditorRun run(d);
  run.command("recover-all-files");
  EXPECT_EQ(run.t.last_message(), "Change log not found; nothing to recover.");
  test::put_file(d / "f", "x\n");
  visit_file(d / "f", 0);
  run.command("recover-file", "\r");
  EXPECT_EQ(run.t.last_message(), "Can not find/open incremental file");
  EXPECT_EQ(test::joined_lines(run.t.buffer()), "x\n");
}

// A listed file whose first copy never got written does not keep the others
// from being recovered.
TEST(Recovery, AFileWithoutACopyDoesNotStopTheOthers) {
  test::ScratchDir d;
  test::put_file(d / "quern.inc", test::journal_of({d / "none.c", d / "some.c"}));
  test::put_file(d / "some.c", "file\n");
  test::set_mtime(d / "some.c", -60);
  test::put_file(d / "some.%%c", "copy\n");
  EditorRun run(d);
  run.command("%-crash-check");
  run.command("recover-all-files");
  EXPECT_TRUE(run.saw("Can not find/open incremental file"));
  Buffer* some = find_file_buffer(d / "some.c");
  ASSERT_NE(some, nullptr);
  EXPECT_EQ(test::joined_lines(some), "copy\n");
}

// Changes made in this run are not thrown away for a copy without asking.
TEST(Recovery, AsksBeforeDroppingChanges) {
  test::ScratchDir d;
  EditorRun run(d);
  test::put_file(d / "f", "file\n");
  test::set_mtime(d / "f", -60);
  test::put_file(d / "f.%%#", "copy\n");
  visit_file(d / "f", 0);
  run.t.type("new ");
  run.command("recover-file", "\rn");
  EXPECT_TRUE(run.saw("Buffer modified; kill anyway? (y or n) "));
  EXPECT_EQ(test::joined_lines(run.t.buffer()), "new file\n");
  run.command("recover-file", "\ry");
  EXPECT_EQ(test::joined_lines(run.t.buffer()), "copy\n");
  EXPECT_EQ(run.t.buffer()->fileName, d / "f");
}

// A copy is taken only from this user or the file's owner: a copy someone
// else put beside the file is neither read nor deleted.
TEST(Recovery, OnlyTrustedCopies) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users can only be made by root";
  test::ScratchDir d;
  EditorRun run(d);
  test::put_file(d / "f", "file\n");
  test::set_mtime(d / "f", -60);
  test::put_file(d / "f.%%#", "planted\n");
  ASSERT_EQ(::chown((d / "f.%%#").c_str(), 4242, 4242), 0);
  visit_file(d / "f", 0);
  run.command("recover-file", "\r");
  EXPECT_EQ(run.t.last_message(), "Can not find/open incremental file");
  EXPECT_EQ(test::joined_lines(run.t.buffer()), "file\n");
  // The file's owner's copy is the file's: root editing it recovers it.
  ASSERT_EQ(::chown((d / "f").c_str(), 4242, 4242), 0);
  test::set_mtime(d / "f", -60);
  run.command("recover-file", "\r");
  EXPECT_EQ(test::joined_lines(run.t.buffer()), "planted\n");
}

// A file that was never saved: its copy is all there is.
TEST(Recovery, NewFileNeverSaved) {
  test::ScratchDir d;
  {
    EditorRun crashed(d);
    visit_file(d / "new.txt", 0);
    crashed.t.type("only in the copy");
    clock_advance(test::INTERVAL_MS + test::TICK_MS);
  }
  ASSERT_FALSE(std::filesystem::exists(d / "new.txt"));
  EditorRun next(d);
  next.command("%-crash-check");
  next.command("recover-all-files");
  Buffer* bp = find_file_buffer(d / "new.txt");
  ASSERT_NE(bp, nullptr);
  EXPECT_EQ(test::joined_lines(bp), "only in the copy");
}

}  // namespace
}  // namespace quern
