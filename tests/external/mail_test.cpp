// mail with a stand-in xdg-email on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "core/status.h"
#include "external/mail.h"
#include "external/standin.h"

namespace quern {
namespace {

using test::PathScope;
using test::StandIn;

// Runs the mail command against a script named xdg-email and checks what the program is handed,
// what the user is told and how long the attached file lives. The file outlasts the command after
// a good send or a wait cut short by C-g, and goes at once after a failed send. The helpers check
// for it on disk, apart from the editor's own records.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string dir_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

TEST(Mail, TheBufferGoesAsAPrivateFileNamedAfterIt) {
  StandIn mailer("xdg-email");
  PathScope path(mailer.bin());
  std::string attached;
  {
    // The editor lives in an inner block so that its end, and the cleanup that comes with it, can
    // be checked afterwards.
    auto t = std::make_unique<test::TestEditor>();
    t->load("dear all\nsee you\n");
    t->buffer()->name = "notes/today";
    t->queue("M-x");
    t->type("mail\r");
    EXPECT_TRUE(t->fe().boxes.empty());
    const std::vector<std::string> args = mailer.args();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "--attach");
    attached = args[1];
    // A slash can't be part of a file name, so the one in "notes/today" becomes an underscore.
    EXPECT_EQ(attached.substr(attached.rfind('/') + 1), "notes_today");
    EXPECT_EQ(test::get_file(mailer.d / "text"), "dear all\nsee you");
    EXPECT_EQ(test::get_file(mailer.d / "modes"), "600\n700\n");
    // The mail program may read it later; the buffer is free again.
    EXPECT_TRUE(exists(attached));
    EXPECT_EQ(t->buffer()->lockFlags, 0);
    t->type("x");
    EXPECT_NE(t->text(), "dear all\nsee you\n");
  }
  EXPECT_FALSE(exists(dir_of(attached))) << "removed when the editor ended";
}

TEST(Mail, AFailedSendIsReportedAndItsFileRemoved) {
  StandIn mailer("xdg-email");
  PathScope path(mailer.bin());
  setenv("STANDIN_EXIT", "4", 1);
  test::TestEditor t;
  t.load("text\n");
  // The result is TRUE although the send failed; the program's exit code shows up only in the
  // message box.
  EXPECT_EQ(mail(0, 1), TRUE);
  unsetenv("STANDIN_EXIT");
  EXPECT_EQ(t.fe().boxes, std::vector<std::string>{"MailSend failure 4"});
  ASSERT_EQ(mailer.args().size(), 2u);
  // The editor is still alive here, so the failed send itself removed the directory.
  EXPECT_FALSE(exists(dir_of(mailer.args()[1])));
}

TEST(Mail, WithoutAMailProgramMailIsNotAvailable) {
  test::ScratchDir empty;
  PathScope path(empty.dir());
  test::TestEditor t;
  t.load("text\n");
  EXPECT_EQ(mail(0, 1), FALSE);
  EXPECT_EQ(t.fe().boxes, std::vector<std::string>{"Error loading MAPI interface; mail functions not available."});
  EXPECT_EQ(t.buffer()->lockFlags, 0);
  // From the evaluator it never starts.
  EXPECT_EQ(mail(FF_EVAL, 1), ABORT);
}

TEST(Mail, CtrlGStopsWaitingAndKeepsTheFile) {
  StandIn mailer("xdg-email");
  PathScope path(mailer.bin());
  setenv("STANDIN_SLEEP", "1", 1);
  test::TestEditor t;
  t.load("text\n");
  // Queued before the call, the key is already waiting when mail starts to wait, and the one
  // second sleep keeps the program running until then.
  t.queue("C-g");
  EXPECT_EQ(mail(0, 1), TRUE);
  unsetenv("STANDIN_SLEEP");
  EXPECT_TRUE(t.editor().queues.input.empty()) << "the C-g was taken";
  // The program stays on the editor's list along with its file, since it may not have read the
  // attachment yet.
  EXPECT_EQ(t.editor().jobs.mailers.size(), 1u);
  ASSERT_EQ(t.editor().jobs.mailFiles.size(), 1u);
  EXPECT_TRUE(exists(t.editor().jobs.mailFiles[0]->dir()));
  EXPECT_EQ(t.buffer()->lockFlags, 0);
}

}  // namespace
}  // namespace quern
