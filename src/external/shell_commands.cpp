// shell-command, win-exec, shell-window and the job settings.
#include "external/shell_commands.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/buffer_commands.h"
#include "core/editor.h"
#include "display/display.h"
#include "external/command_answers.h"
#include "external/job.h"
#include "external/spawn.h"
#include "files/filename.h"
#include "files/visit.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"
#include "startup/environment.h"

namespace quern {
namespace {

// Starts programs in three ways: as the logged background job, detached from the editor, or as an
// interactive shell. Both command prompts offer the last line, kept in JobState, unless answers
// are queued. The settings here change JobState too, where job_serve_end reads queryOnDone when a
// job ends.
constexpr int COMMAND_ANSWER_SIZE = 512;

JobState& jobs() { return ed().jobs; }

// Reads a command line starting with the last one. TRUE with `answer` set.
int read_command_line(std::string_view prompt, std::string& last, std::string& answer) {
  if (!last.empty() && !ed().echo.answersFromQueue) set_prompt_default(last, false);
  const int status = read_string(prompt, answer, COMMAND_ANSWER_SIZE);
  if (status == PROMPT_ABORTED) return ABORT;
  // An empty answer starts nothing and leaves the remembered line as it was.
  if (status != PROMPT_ANSWERED || answer.empty()) return FALSE;
  last = answer;
  return TRUE;
}

int start_failed(int error) {
  message_box(format_message("WinExec error %d", {error}), false);
  return FALSE;
}

// A window of its own for the shell: the desktop's terminal emulator.
int shell_in_terminal_window() {
  std::vector<std::string> candidates;
  // The value is taken as one program name and not split, so options in it would become part of
  // the name.
  if (const char* t = std::getenv("TERMINAL"); t && *t) candidates.emplace_back(t);
  for (const char* name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"})
    candidates.emplace_back(name);
  int error = ENOENT;
  for (const std::string& program : candidates) {
    SpawnRequest r;
    r.argv = {program};
    r.directory = current_directory();
    r.detached = true;
    echo_message("WinExec: %s", {program});
    if (spawn_process(r, error) >= 0) return TRUE;
    // Only a program that was not found leads on to the next candidate; any other error ends the
    // search and is reported.
    if (error != ENOENT) break;
  }
  return start_failed(error);
}

}  // namespace

int shell_command(int flags, int n) {
  std::string command;
  const int status = read_command_line("!", jobs().lastShellCommand, command);
  if (status != TRUE) return status;
  return run_shell_job(command);
}

int win_exec(int flags, int n) {
  std::string line;
  const int status = read_command_line("WinExec: ", jobs().lastExec, line);
  if (status != TRUE) return status;
  SpawnRequest r;
  // No shell reads this line: it is only split into words, so pipes and redirections have no
  // effect.
  if (!split_words(line, r.argv)) {
    echo_message("Unbalanced quote in [%s]", {line});
    return FALSE;
  }
  // A line of blanks passes the empty-answer test but yields no words, hence no program to run.
  if (r.argv.empty()) return FALSE;
  echo_message("WinExec: %s", {line});
  r.directory = current_directory();
  // Nothing is recorded in JobState, so this works while a background job is running, and there is
  // no log.
  r.detached = true;
  int error = 0;
  if (spawn_process(r, error) < 0) return start_failed(error);
  return TRUE;
}

int shell_window(int flags, int n) {
  const std::string shell = editor_variables().shell;
  int error = 0;
  // The terminal the editor runs in is handed to the shell until it ends.
  const bool handed = ed().fe().run_on_terminal([&] {
    SpawnRequest r;
    r.argv = {shell};
    r.directory = current_directory();
    r.keepTerminal = true;
    error = run_interactive(r);
  });
  // `handed` tells only that the terminal was lent; whether the shell started is in `error`. The
  // screen is redrawn in both cases, since the shell may have written over it.
  if (handed) {
    set_screen_garbaged();
    echo_garbage();
    return error ? start_failed(error) : TRUE;
  }
  if (ed().fe().is_windowed()) return shell_in_terminal_window();
  echo_message("No terminal to run a shell in.");
  return FALSE;
}

int toggle_minimize_job_window(int flags, int n) {
  jobs().showJobWindow = !jobs().showJobWindow;
  return TRUE;
}

int query_on_subtask_done(int flags, int n) {
  constexpr std::string_view FORMAT = "Prompt for log file %sabled.";
  bool& on = jobs().queryOnDone;
  // With an argument the count decides without a prompt: 0 turns the question off, any other
  // number on.
  if (flags & FF_ARG) {
    on = n != 0;
  } else {
    std::string answer;
    // The current state fills the %s, so the prompt begins "Prompt for log file enabled." while
    // the question is on.
    const int status = read_string(std::string(FORMAT) + " (1 to enable, 0 to disable): ", answer, 3,
                                   {on ? "en" : "dis"});
    if (status == PROMPT_ABORTED) return ABORT;
    if (status != PROMPT_ANSWERED || answer.empty()) return FALSE;
    // Only "0" turns the question off; any other answer turns it on.
    on = answer != "0";
  }
  echo_message(FORMAT, {on ? "en" : "dis"});
  return TRUE;
}

int reread_log_file(int flags, int n) {
  const std::string log = log_file_name();
  // A running job keeps its own name, which its end needs to find the right log.
  if (!jobs().running) jobs().logName = log;
  if (Buffer* old = find_file_buffer(log)) {
    old->flags &= static_cast<uint8_t>(~BF_CHANGED);
    // The old buffer has to go first, so that efile reads the file from disk instead of finding
    // the buffer already there.
    const int status = buffer_kill(old, flags);
    if (status != TRUE) return status;
  }
  return run_with_answers(efile, {log});
}

}  // namespace quern
