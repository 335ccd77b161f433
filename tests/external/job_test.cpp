// shell-command and the background job: the log, its buffer, one job at a
// time, and commands that reach the program exactly as typed.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "display/display.h"
#include "external/job_support.h"
#include "external/spawn.h"
#include "startup/timer.h"

namespace quern {
namespace {

using test::JobEditor;

TEST(ShellCommand, LogIsReadIntoItsBufferWhenTheJobEnds) {
  JobEditor j;
  j.run("M-!", "echo hello; echo world");
  EXPECT_TRUE(job_running());
  // Compared just up to the ">", since the log's name follows it.
  EXPECT_EQ(j.t.last_message().rfind("WinExec: /bin/sh -c echo hello; echo world > ", 0), 0u) << j.t.last_message();
  j.finish();
  ASSERT_EQ(j.t.fe().boxes.size(), 1u);
  EXPECT_EQ(j.t.fe().boxes[0], "Shell command completed, read log?");
  const std::string log = j.d / ("qrn" + std::to_string(getpid()) + ".log");
  EXPECT_EQ(log_file_name(), log);
  Buffer* bp = j.log_buffer();
  ASSERT_NE(bp, nullptr);
  // A leading empty line, then the file as the editor holds any file.
  EXPECT_EQ(j.log_text(), "\nhello\nworld\n");
  EXPECT_FALSE(bp->flags & BF_CHANGED);
  EXPECT_GT(bp->windowCount, 0) << "the log is shown";
  // Only this user may read what the job wrote.
  struct stat st {};
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(job_running());
  EXPECT_FALSE(j.t.editor().display.backgroundRunning);
}

TEST(ShellCommand, LogNameFromQnlog) {
  JobEditor j;
  struct Case {
    std::string qnlog;
    std::string expected;
  };
  // An empty setting gives a name made from the process id, a bare name is placed in the editor's
  // directory, and a full path is used as it is.
  const Case cases[] = {
      {"", j.d / ("qrn" + std::to_string(getpid()) + ".log")},
      {"build.log", j.d / "build.log"},
      {j.d / "sub" + "/full.log", j.d / "sub" + "/full.log"},
  };
  // The directory must exist before the third case can open its log there.
  mkdir((j.d / "sub").c_str(), 0700);
  for (const Case& c : cases) {
    editor_variables().log = c.qnlog;
    EXPECT_EQ(log_file_name(), c.expected) << c.qnlog;
    j.run("M-!", "echo logged");
    j.finish();
    // The file holds just the job's output; the leading empty line belongs to the buffer.
    EXPECT_EQ(test::get_file(c.expected), "logged\n") << c.qnlog;
  }
}

TEST(ShellCommand, OneJobAtATimeButProgramsStillStart) {
  JobEditor j;
  const std::string fifo = j.d / "hold";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The job waits until the test writes to the pipe.
  j.run("M-!", "cat " + fifo);
  ASSERT_TRUE(job_running());
  // Taken before the setting changes below, because log_file_name() follows the setting and the
  // first job's buffer is looked up under its old name.
  const std::string firstLog = log_file_name();
  // A refused start with another log name leaves the running job's log alone.
  editor_variables().log = "other.log";
  j.run("M-!", "echo second");
  EXPECT_EQ(j.t.last_message(), "Pending shell-command already running in background.");
  // A program started directly is not a job: it starts all the same.
  const std::string marker = j.d / "started";
  j.run_command("win-exec", "touch " + marker);
  bool started = false;
  // Nothing waits for a program started directly, so its marker file is polled for, up to 200
  // times 10 ms.
  for (int i = 0; i < 200 && !started; ++i) {
    started = access(marker.c_str(), F_OK) == 0;
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(started);
  EXPECT_TRUE(job_running());
  // Gives the waiting cat its input and then end of file, so the job can finish.
  std::ofstream(fifo) << "released\n";
  j.finish();
  Buffer* bp = find_file_buffer(firstLog);
  ASSERT_NE(bp, nullptr);
  EXPECT_EQ(test::joined_lines(bp), "\nreleased\n");
}

TEST(ShellCommand, WithoutTheQuestionTheLogIsReplacedSilently) {
  JobEditor j;
  j.run_command("query-on-subtask-done", "0");
  EXPECT_EQ(j.t.last_message(), "Prompt for log file disabled.");
  // The second round finds a buffer for the log already there. Its text must hold just the second
  // word, which shows that the log is replaced and not appended to.
  for (const char* word : {"first", "second"}) {
    j.run("M-!", std::string("echo ") + word);
    j.finish();
    EXPECT_EQ(j.t.last_message(), "Quern Process finished: buffer [" + log_file_name() + "]");
    EXPECT_EQ(j.log_text(), std::string("\n") + word + "\n");
  }
  EXPECT_TRUE(j.t.fe().boxes.empty());
  EXPECT_EQ(j.log_buffer()->windowCount, 0) << "replaced, not shown";
  // Any answer but 0 turns the question back on; an explicit count decides.
  j.run_command("query-on-subtask-done", "x");
  EXPECT_TRUE(j.t.editor().jobs.queryOnDone);
  j.t.queue("C-u 0 M-x");
  j.t.queue_typed("query-on-subtask-done");
  j.t.keys("RET");
  EXPECT_FALSE(j.t.editor().jobs.queryOnDone);
}

TEST(ShellCommand, AnsweringNoLeavesTheLogUnread) {
  JobEditor j;
  // Sets the answer for the box that asks whether to read the log.
  j.t.fe().boxAnswers = {MB_NO};
  j.run("M-!", "echo unread");
  j.finish();
  EXPECT_EQ(j.log_buffer(), nullptr);
  // reread-log-file reads it when the user wants it after all.
  j.t.queue("M-x");
  j.t.queue_typed("reread-log-file");
  j.t.keys("RET");
  ASSERT_NE(j.log_buffer(), nullptr);
  EXPECT_EQ(j.t.buffer(), j.log_buffer());
  EXPECT_EQ(j.t.text(), "unread\n\n");
}

// What the user typed is the whole command: quotes, ";", "$()" and newlines
// in the command, the directory or the log name never make the editor run
// anything else.
TEST(ShellCommand, CommandDirectoryAndLogNameAreNeverPasted) {
  JobEditor j;
  // A directory name with both kinds of quotes, a semicolon and two forms of command substitution.
  // Pasted into a shell line it would create marker files.
  const std::string odd = "d'i\"r;$(touch PWNED1)`touch PWNED2`";
  const std::string dir = j.d / odd;
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  set_current_directory(dir);
  editor_variables().log = "l'o\"g;$(touch PWNED3).log";
  j.t.queue("M-!");
  // The shell itself still does its normal work on the command: the quoted "a;b" stays one word,
  // the single-quoted $(echo no) is printed as it stands, and the bare $(echo yes) runs because
  // the user typed it.
  j.t.queue_typed("printf '%s\\n' \"a;b\" '$(echo no)' $(echo yes); pwd");
  // C-q enters the newline as a character of the command, where a plain RET would end the prompt.
  j.t.queue("C-q C-j");
  j.t.queue_typed("echo second line");
  j.t.keys("RET");
  j.finish();
  // The log lies under j.d although the job ran in the odd directory, as the output of pwd shows.
  EXPECT_EQ(test::get_file(j.d / "l'o\"g;$(touch PWNED3).log"), "a;b\n$(echo no)\nyes\n" + dir + "\nsecond line\n");
  // Both directories are checked, since a stray command could have run in either.
  for (const char* name : {"PWNED1", "PWNED2", "PWNED3"}) {
    EXPECT_NE(access((j.d / name).c_str(), F_OK), 0) << name;
    EXPECT_NE(access((dir + "/" + name).c_str(), F_OK), 0) << name;
  }
}

TEST(ShellCommand, LogIsNeverWrittenThroughALink) {
  JobEditor j;
  const std::string victim = j.d / "victim";
  test::put_file(victim, "precious\n");
  editor_variables().log = "job.log";
  // The log's name is now a link to another file. Afterwards that file is unchanged and the name
  // holds the output, so the link has been replaced and not followed.
  ASSERT_EQ(symlink(victim.c_str(), (j.d / "job.log").c_str()), 0);
  j.run("M-!", "echo output");
  j.finish();
  EXPECT_EQ(test::get_file(victim), "precious\n");
  EXPECT_EQ(test::get_file(j.d / "job.log"), "output\n");
}

TEST(ShellCommand, ProgramThatCannotStartIsReported) {
  JobEditor j;
  editor_variables().shell = j.d / "no-such-shell";
  j.run("M-!", "echo x");
  // A start that failed must not count as a running job, or later commands would be refused.
  EXPECT_FALSE(job_running());
  ASSERT_EQ(j.t.fe().boxes.size(), 1u);
  EXPECT_EQ(j.t.fe().boxes[0], "WinExec error 2");
  j.run_command("win-exec", j.d / "nothing-here");
  ASSERT_EQ(j.t.fe().boxes.size(), 2u);
  EXPECT_EQ(j.t.fe().boxes[1], "WinExec error 2");
}

TEST(ShellCommand, SpinnerTurnsOnTheLastModeLineWhileTheJobRuns) {
  JobEditor j;
  const std::string fifo = j.d / "hold";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  j.run("M-!", "cat " + fifo);
  ASSERT_TRUE(job_running());
  // Redraws first, then reads the first column of the row just below the window's text. With
  // topRow 0 and 20 text rows that is grid row 20.
  auto mode_column0 = [&] {
    update();
    return j.t.fe().grid[static_cast<size_t>(j.t.window()->topRow + j.t.window()->rows)][0];
  };
  const char before = mode_column0();
  EXPECT_NE(std::string("|/-\\").find(before), std::string::npos) << before;
  // Three ticks cannot bring a spinner of four characters back to where it was; four would, and
  // the comparison below would fail.
  clock_advance(300);  // three ticks
  const char after = mode_column0();
  EXPECT_NE(after, before);
  EXPECT_NE(std::string("|/-\\").find(after), std::string::npos) << after;
  std::ofstream(fifo) << "done\n";
  j.finish();
  // With the job over, the column shows the mode line's usual dash again.
  EXPECT_EQ(mode_column0(), '-');
}

TEST(ShellCommand, QuittingAsksAboutARunningJob) {
  JobEditor j;
  const std::string fifo = j.d / "hold";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  j.run("M-!", "cat " + fifo);
  j.t.keys("C-x C-c n");
  EXPECT_EQ(j.t.editor().dispatch.quitFlag, 0);
  // Had no question been asked, the n would have been inserted in the buffer.
  EXPECT_EQ(j.t.text(), "") << "the n answered the question";
  std::ofstream(fifo) << "done\n";
  j.finish();
}

// The job writes to its log, not to the editor: a job that prints 50 MB
// leaves the editor's memory alone until the log is read.
long resident_kb() {
  // Linux lists the process's figures here as a label followed by a number. VmRSS is the memory
  // actually resident, in kB.
  std::ifstream in("/proc/self/status");
  std::string word;
  while (in >> word)
    if (word == "VmRSS:") {
      long kb = 0;
      in >> kb;
      return kb;
    }
  // The caller asserts a positive value, so a system without this figure fails there and not in a
  // meaningless comparison later.
  return -1;
}

TEST(ShellCommand, BigOutputStaysOutOfTheEditorUntilRead) {
  JobEditor j;
  j.run_command("query-on-subtask-done", "0");
  const long before = resident_kb();
  ASSERT_GT(before, 0);
  // 500000 lines of 100 bytes.
  j.run("M-!", "yes " + std::string(99, 'x') + " | head -n 500000");
  // Waiting and serving the end are separate here, unlike in finish(), so that memory can be
  // measured after the job has written everything and before the log is read.
  ASSERT_TRUE(job_wait(60000));
  // The limit is 8 MB in kB, far below the 50 MB of output.
  EXPECT_LT(resident_kb() - before, 8 * 1024) << "memory grew while the job ran";
  ASSERT_TRUE(job_serve_end());
  EXPECT_EQ(j.log_buffer()->lines.count, 500002);
  // The log buffer itself, and not much besides.
  EXPECT_LT(resident_kb() - before, 2 * 50 * 1024 + 8 * 1024);
}

TEST(ShellCommand, EndOfTheRunHangsUpTheJobAndRemovesTheLog) {
  JobEditor j;
  // A shell runs its trap once the command in front has ended, so the loop sleeps in short steps
  // to react soon after the signal.
  j.run("M-!", "trap 'echo hung up > " + (j.d / "hup") + "; exit' HUP; while :; do sleep 0.05; done");
  ASSERT_TRUE(job_running());
  const std::string log = log_file_name();
  EXPECT_EQ(access(log.c_str(), F_OK), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the trap is set
  // The destructor of JobEditor calls this again, so a second call with no job left has to be
  // harmless.
  jobs_end_of_run();
  EXPECT_NE(access(log.c_str(), F_OK), 0);
  bool hungUp = false;
  // The signal is handled in another process, so the file it writes is polled for, for about two
  // seconds.
  for (int i = 0; i < 200 && !hungUp; ++i) {
    hungUp = test::get_file(j.d / "hup") == "hung up\n";
    if (!hungUp) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(hungUp);
}

TEST(ShellWindow, WithoutATerminalOrAWindowSaysSo) {
  JobEditor j;
  j.t.keys("C-z");
  EXPECT_EQ(j.t.last_message(), "No terminal to run a shell in.");
  EXPECT_EQ(j.t.beeps(), 1);
}

TEST(SplitWords, QuotesAndBackslashes) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    bool ok;
  };
  // Single quotes keep everything inside as it is, while in double quotes a backslash still
  // escapes a quote or a backslash. An empty pair of quotes makes an empty word, and a quote left
  // open is an error.
  const Case cases[] = {
      {"prog a  b\tc", {"prog", "a", "b", "c"}, true},
      {"prog 'a b' \"c d\"", {"prog", "a b", "c d"}, true},
      {"prog 'a;$(x)' \"q\\\"\\\\\"", {"prog", "a;$(x)", "q\"\\"}, true},
      {"prog a\\ b ''", {"prog", "a b", ""}, true},
      {"prog 'open", {"prog"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    EXPECT_EQ(split_words(c.line, words), c.ok) << c.line;
    // After an error just the return value counts; the words gathered so far are not compared.
    if (c.ok) EXPECT_EQ(words, c.words) << c.line;
  }
}

TEST(ExecTemplate, PlaceholdersTakeWholeArgumentsAndTheRedirectionGoes) {
  struct Case {
    const char* templ;
    std::vector<std::string> argv;
  };
  // The placeholders stand for the shell, the command and the log, in that order. The command
  // itself contains %s, blanks and quotes, and must arrive as one argument without being filled in
  // again. A redirection is dropped together with its target, a placeholder inside a word is
  // replaced in place, and %% gives one percent sign.
  const Case cases[] = {
      {"%s -c %s > %s", {"/bin/sh", "-c", "echo '%s' ; x"}},
      {"nice -n 5 %s -c %s >%s", {"nice", "-n", "5", "/bin/sh", "-c", "echo '%s' ; x"}},
      {"%s -c %s 2>&1 1> %s", {"/bin/sh", "-c", "echo '%s' ; x"}},
      {"%s -c %s --log=%s %%s", {"/bin/sh", "-c", "echo '%s' ; x", "--log=/tmp/my log", "%s"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    EXPECT_EQ(exec_arguments(c.templ, "/bin/sh", "echo '%s' ; x", "/tmp/my log", shown), c.argv) << c.templ;
  }
}

}  // namespace
}  // namespace quern
