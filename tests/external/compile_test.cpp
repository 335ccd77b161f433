// compile, next-error and previous-error over real compiler logs, and egrep.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "external/compile.h"
#include "core/buffer_text.h"
#include "core/line.h"
#include "external/job_support.h"

namespace quern {
namespace {

using test::JobEditor;

TEST(ErrorLine, RecognisedForms) {
  using K = ErrorReference::Kind;
  // The line number is compared as text, so a reference without one is an empty string. Message
  // and None leave both file and number empty.
  struct Case {
    const char* line;
    K kind;
    const char* file;
    const char* number;
  };
  const Case cases[] = {
      {"main.c(120): error C2065: 'x': undeclared", K::File, "main.c", "120"},
      {"main.c:120: parse error", K::File, "main.c", "120"},
      {"src/main.c:3:5: error: 'y' undeclared", K::File, "src/main.c", "3"},
      {"Error main.c 120: bad thing", K::File, "main.c", "120"},
      {"Warning  main.c 7: unused", K::File, "main.c", "7"},
      {"a:b.c:12: colon before the dot", K::File, "a:b.c", "12"},
      {"found.c:", K::File, "found.c", ""},
      {"main.c::", K::File, "main.c", ""},
      // A name and then something else: a message to stop at.
      {"main.c: In function 'main':", K::Message, "", ""},
      // No dot before the end, a blank in the name, or no end at all.
      {"makefile:12: missing separator", K::None, "", ""},
      {"make: *** [all] Error 1", K::None, "", ""},
      {"cc -c main.c", K::None, "", ""},
      {"compilation terminated.", K::None, "", ""},
      {"main.c", K::None, "", ""},
  };
  for (const Case& c : cases) {
    ErrorReference r = parse_error_line(c.line);
    EXPECT_EQ(r.kind, c.kind) << c.line;
    EXPECT_EQ(r.file, c.file) << c.line;
    EXPECT_EQ(r.line, c.number) << c.line;
  }
}

// A small broken C file compiled for real; next-error walks to its errors,
// and relative names in the log start from where the job ran.
TEST(NextError, WalksARealCompilerLogFromTheJobsDirectory) {
  JobEditor j;
  const std::string src = j.d / "src";
  ASSERT_EQ(mkdir(src.c_str(), 0700), 0);
  test::put_file(src + "/broken.c", "int main(void) {\n  int x = 1;\n  return y;\n}\n");
  // The job starts in src, and the current directory moves back before the errors are visited.
  // Resolving "broken.c" against the directory of that moment would lead to a file that does not
  // exist.
  set_current_directory(src);
  j.run_command("compile", "cc -c broken.c");
  j.finish();
  ASSERT_NE(j.log_text().find("broken.c:3:"), std::string::npos) << j.log_text();
  set_current_directory(j.d.dir());

  // A compiler may write lines such as "In function" before the error, and next-error can stop at
  // those without opening a file. The bound of 10 keeps a failure from looping forever.
  for (int i = 0; i < 10 && j.t.buffer()->fileName != src + "/broken.c"; ++i) j.t.keys("C-x `");
  ASSERT_EQ(j.t.buffer()->fileName, src + "/broken.c") << j.t.last_message();
  EXPECT_EQ(line_number(j.t.buffer(), j.t.window()->dotLine), 3);
  // A result of 0 from rfind with start position 0 means the message begins with this text.
  EXPECT_EQ(j.t.last_message().rfind("broken.c:3:", 0), 0u) << j.t.last_message();
  EXPECT_NE(j.t.last_message().find("error"), std::string::npos) << j.t.last_message();
  EXPECT_NE(j.t.last_message().find("undeclared"), std::string::npos) << j.t.last_message();
  // The log line is the first row of the log's window.
  EditorWindow* logWindow = nullptr;
  // The source file now has the current window, so the log's window has to be looked up in the
  // window list.
  for (EditorWindow* wp = j.t.editor().text.wheadp; wp; wp = wp->next)
    if (wp->buffer == j.log_buffer()) logWindow = wp;
  ASSERT_NE(logWindow, nullptr);
  EXPECT_EQ(line_string(logWindow->topLine), j.t.last_message());

  bool ended = false;
  // The number of remaining stops depends on the compiler, so the test steps until the end is
  // reported, at most 40 times.
  for (int i = 0; i < 40 && !ended; ++i) {
    j.t.keys("C-x `");
    ended = j.t.last_message() == "End of log.";
  }
  EXPECT_TRUE(ended);
}

TEST(NextError, EndsOfTheLogAndAMissingLog) {
  JobEditor j;
  j.t.keys("C-x `");
  EXPECT_EQ(j.t.last_message(), "Can't find log file [" + log_file_name() + "].");
  j.run("M-!", "echo 'one.c:1: first'; echo 'two.c:2: second'");
  j.finish();
  // Moves to the log's window and to its first line, so that previous-error has nothing before it
  // and the next C-x ` begins with the first entry.
  j.t.keys("C-x o M-<");
  j.t.queue("M-x");
  j.t.queue_typed("previous-error");
  j.t.keys("RET");
  EXPECT_EQ(j.t.last_message(), "End of log.");
  j.t.keys("C-x `");
  EXPECT_EQ(j.t.last_message(), "one.c:1: first");
  // Neither file exists on disk; next-error still opens a buffer under the name, placed in the
  // job's directory.
  EXPECT_EQ(j.t.buffer()->fileName, j.d / "one.c");
  j.t.keys("C-x `");
  EXPECT_EQ(j.t.buffer()->fileName, j.d / "two.c");
  EXPECT_EQ(line_number(j.t.buffer(), j.t.window()->dotLine), 1) << "the new file has one line";
  j.t.keys("C-x `");
  EXPECT_EQ(j.t.last_message(), "End of log.");
  j.t.queue("M-x");
  j.t.queue_typed("previous-error");
  j.t.keys("RET");
  // Having run off the end, the search backward meets the last entry first, not the one before it.
  EXPECT_EQ(j.t.last_message(), "two.c:2: second");
}

TEST(Compile, SavesFirstThenRunsAndRemembersTheCommand) {
  JobEditor j;
  const std::string note = j.d / "note.txt";
  test::put_file(note, "old\n");
  ASSERT_EQ(visit_file(note, 0), TRUE);
  j.t.type("new ");
  // Autosaving off: each changed buffer is asked about.
  j.t.queue("M-x");
  j.t.queue_typed("compile");
  // The prompt already holds the default command; C-a C-k clears it before the new one is typed.
  j.t.queue("RET C-a C-k");
  j.t.queue_typed("cat note.txt");
  // The y answers the question about saving. The save has to come before the job starts, or cat
  // would print the old text.
  j.t.keys("RET y");
  j.finish();
  EXPECT_EQ(test::get_file(note), "new old\n");
  EXPECT_EQ(j.log_text(), "\nnew old\n");
  EXPECT_EQ(editor_variables().make, "cat note.txt");

  // Autosaving on: saved without a question; the prompt starts with the
  // last command, so RET runs it again.
  j.run_command("compile-auto-save", "1");
  EXPECT_EQ(j.t.last_message(), "'compile' autosaving is enabled.");
  // Back to the note, whose buffer kept its point after "new ", so the typed word lands between
  // "new" and "old".
  ASSERT_EQ(visit_file(note, 0), TRUE);
  j.t.type("newer ");
  j.t.queue("M-x");
  // "make" works as another name for the same command and shares the remembered command line.
  j.t.queue_typed("make");
  j.t.keys("RET RET");
  j.finish();
  EXPECT_EQ(test::get_file(note), "new newer old\n");
  EXPECT_EQ(j.log_text(), "\nnew newer old\n");
  // With everything saved it just runs.
  j.t.queue("M-x");
  j.t.queue_typed("compile");
  j.t.keys("RET RET");
  EXPECT_TRUE(job_running());
  j.finish();
}

TEST(Egrep, ListsMatchingFilesThatNextErrorVisits) {
  JobEditor j;
  test::put_file(j.d / "a.c", "a needle here\n");
  test::put_file(j.d / "b.c", "nothing\n");
  test::put_file(j.d / "c.txt", "Needle\n");
  j.run_command("egrep", "-i needle *.c *.txt");
  j.finish();
  // Just the names are listed, each with a colon and no line number, a form the error parser
  // accepts as a file reference. The -i lets "Needle" match as well.
  EXPECT_EQ(j.log_text(), "\na.c:\nc.txt:\n");
  const std::string other = j.d / "elsewhere";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  // The names must still be found from the directory where egrep ran.
  set_current_directory(other);
  j.t.keys("C-x `");
  EXPECT_EQ(j.t.buffer()->fileName, j.d / "a.c");
  j.t.keys("C-x `");
  EXPECT_EQ(j.t.buffer()->fileName, j.d / "c.txt");
  j.t.keys("C-x `");
  EXPECT_EQ(j.t.last_message(), "End of log.");
}

TEST(Egrep, PatternsAndNamesAreArgumentsNeverShellText) {
  JobEditor j;
  test::put_file(j.d / "x;$(touch PWNED1).c", "x;$(touch PWNED2) and `touch PWNED3`\n");
  // The pattern escapes $ and the parentheses because they are special in a regular expression.
  // The odd file is given once by its literal name and once through a quoted "*.c", which egrep
  // expands itself, so it is listed twice.
  j.run_command("egrep", "'x;\\$\\(touch PWNED2\\)' 'x;$(touch PWNED1).c' \"*.c\"");
  j.finish();
  EXPECT_EQ(j.log_text(), "\nx;$(touch PWNED1).c:\nx;$(touch PWNED1).c:\n");
  for (const char* name : {"PWNED1", "PWNED2", "PWNED3"}) EXPECT_NE(access((j.d / name).c_str(), F_OK), 0) << name;
}

TEST(Egrep, StartsWithQngrepcmdAndFailsWhileAJobRuns) {
  setenv("QNGREPCMD", "-i", 1);
  JobEditor j;
  test::put_file(j.d / "a.c", "NEEDLE\n");
  j.t.queue("M-x");
  j.t.queue_typed("egrep");
  j.t.queue("RET");
  j.t.queue_typed("needle a.c");
  j.t.keys("RET");
  unsetenv("QNGREPCMD");
  // The variable's value and the typed words end up as one argument line with a blank between
  // them, and that line is remembered.
  EXPECT_EQ(j.t.editor().jobs.grepArgs, "-i needle a.c");
  j.finish();
  EXPECT_EQ(j.log_text(), "\na.c:\n");

  const std::string fifo = j.d / "hold";
  // cat blocks on a pipe nobody has opened for writing, which keeps the job running for as long as
  // the test needs.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  j.run("M-!", "cat " + fifo);
  j.t.queue("M-x");
  j.t.queue_typed("egrep");
  // The second RET accepts the remembered arguments.
  j.t.keys("RET RET");
  const auto& m = j.t.messages();
  ASSERT_GE(m.size(), 2u);
  // Two messages come from one refused start: first the job's own, then egrep's, so the list is
  // read from its end.
  EXPECT_EQ(m[m.size() - 2], "Pending shell-command already running in background.");
  EXPECT_EQ(m.back(), "Failed to exec 'egrep16'; Job running? Invalid path?");
  // Opening the pipe and closing it with nothing written gives cat its end of file.
  test::put_file(fifo, "");
  j.finish();
}

}  // namespace
}  // namespace quern
