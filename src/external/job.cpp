// The background job and its log.
#include "external/job.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "core/buffer.h"
#include "core/editor.h"
#include "display/display.h"
#include "display/window.h"
#include "external/spawn.h"
#include "files/fileio.h"
#include "files/filename.h"
#include "files/visit.h"
#include "minibuffer/echo.h"
#include "startup/environment.h"
#include "startup/startup.h"

namespace quern {

// Runs one background job at a time, with its state in JobState. job_start creates the log, spawns
// the process and records it; job_poll reaps it and sets `ended`; job_serve_end clears the state
// and reads the log into its buffer. Until that last step `running` stays true and a new start is
// refused, so a finished log is read before another job can replace it.
JobState::~JobState() {
  if (pidFd >= 0) close(pidFd);
}

namespace {

JobState& jobs() { return ed().jobs; }

// The front end is told before the close, while the number still means this descriptor; once
// closed, the system may give it to another file.
void stop_watching() {
  JobState& j = jobs();
  if (j.pidFd < 0) return;
  if (j.watch) j.watch(j.pidFd, false);
  close(j.pidFd);
  j.pidFd = -1;
}

// Reaps the job when it is gone; never waits.
bool job_poll() {
  JobState& j = jobs();
  if (!j.running) return false;
  // A reaped pid must not be waited for again: waitpid would fail and the exit status kept here
  // would be overwritten with 0.
  if (j.ended) return true;
  int status = 0;
  const pid_t r = waitpid(j.pid, &status, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return false;
  // Gone, or reaped by someone else (ECHILD): either way it is over.
  j.ended = true;
  j.exitStatus = r == j.pid ? status : 0;
  stop_watching();
  return true;
}

void show_from_top(Buffer* bp) {
  Line* first = bp->headerLine->next;
  bp->dotLine = first;
  bp->dotOffset = 0;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    wp->topLine = first;
    wp->dotLine = first;
    wp->dotOffset = 0;
    wp->markLine = nullptr;
    wp->markOffset = 0;
    wp->flags |= WF_HARD | WF_MODE;
  }
}

}  // namespace

std::string log_file_name() {
  const std::string& qnlog = editor_variables().log;
  if (!qnlog.empty() && qnlog[0] == '/') return qnlog;
  std::string home = ed().startup.homeDir.empty() ? home_directory() : ed().startup.homeDir;
  if (home.empty() || home.back() != '/') home += '/';
  // The pid in the default name gives each running editor its own log.
  return home + (qnlog.empty() ? "qrn" + std::to_string(getpid()) + ".log" : qnlog);
}

// The template is split into words before values go in, so a command with blanks stays one
// argument. "%s -c %s > %s" with "/bin/sh", "make -k" and the log gives argv {"/bin/sh", "-c",
// "make -k"}, while `shown` has the whole line, redirection included.
std::vector<std::string> exec_arguments(std::string_view templ, const std::string& shell,
                                        const std::string& command, const std::string& log,
                                        std::string& shown) {
  const std::string* values[] = {&shell, &command, &log};
  size_t next = 0;
  // One pass over the template: a value put in is never looked at again.
  auto substitute = [&](std::string_view word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == 's') {
        // A fourth %s and later ones become nothing.
        if (next < 3) out += *values[next];
        ++next;
        ++i;
      } else if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%') {
        out += '%';
        ++i;
      } else {
        out += word[i];
      }
    }
    return out;
  };
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < templ.size()) {
    while (pos < templ.size() && (templ[pos] == ' ' || templ[pos] == '\t')) ++pos;
    size_t end = pos;
    while (end < templ.size() && templ[end] != ' ' && templ[end] != '\t') ++end;
    if (end > pos) words.emplace_back(templ.substr(pos, end - pos));
    pos = end;
  }
  std::vector<std::string> argv;
  shown.clear();
  bool redirectTarget = false;
  for (const std::string& w : words) {
    // Substitution comes before the redirection tests, so a word left out still uses up its value
    // and later %s keep their places.
    std::string value = substitute(w);
    if (!shown.empty()) shown += ' ';
    shown += value;
    // The editor opens the log itself: redirections are not arguments.
    if (redirectTarget) {
      redirectTarget = false;
      continue;
    }
    // The template's word is tested, not the value put in: a command that is itself ">" remains an
    // argument.
    if (w == ">" || w == "1>" || w == ">>") {
      redirectTarget = true;
      continue;
    }
    if (w[0] == '>' || w == "2>&1") continue;
    argv.push_back(std::move(value));
  }
  return argv;
}

int job_start(const std::vector<std::string>& argv, std::string_view shown) {
  JobState& j = jobs();
  const std::string log = log_file_name();
  // Checked before the unlink below, which would otherwise take away the log the running job is
  // writing.
  if (j.running) {
    echo_message("Pending shell-command already running in background.");
    return FALSE;
  }
  // The running job's end reads the log it was started with.
  j.logName = log;
  // A fresh file of this user's only: whatever had the name before, a
  // symbolic link included, is not written through.
  unlink(log.c_str());
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    echo_message("Can't create log file [%s].", {log});
    return FALSE;
  }
  echo_message("WinExec: %s", {shown});
  SpawnRequest r;
  r.argv = argv;
  r.directory = current_directory();
  r.output = fd;
  int error = 0;
  const pid_t pid = spawn_process(r, error);
  // The child writes through its own copy; the editor's is closed whether or not the spawn worked.
  close(fd);
  if (pid < 0) {
    message_box(format_message("WinExec error %d", {error}), false);
    return FALSE;
  }
  j.running = true;
  j.ended = false;
  j.pid = pid;
  j.exitStatus = 0;
  j.directory = r.directory;
  j.ticks = 0;
#ifdef SYS_pidfd_open
  // Where this fails pidFd is negative, nothing is watched, and the end is noticed by the polling
  // in job_tick, job_end_due and job_wait.
  j.pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (j.pidFd >= 0) {
    fcntl(j.pidFd, F_SETFD, FD_CLOEXEC);
    if (j.watch) j.watch(j.pidFd, true);
  }
#endif
  ed().display.backgroundRunning = true;
  mark_windows(WF_MODE);
  return TRUE;
}

int run_shell_job(const std::string& command) {
  const EditorVariables& v = editor_variables();
  std::string shown;
  std::vector<std::string> argv = exec_arguments(v.exec, v.shell, command, log_file_name(), shown);
  return job_start(argv, shown);
}

bool job_running() { return has_editor() && jobs().running; }

void job_descriptor_ready() {
  if (has_editor()) job_poll();
}

bool job_end_due() { return has_editor() && job_poll(); }

bool job_serve_end() {
  if (!job_end_due()) return false;
  JobState& j = jobs();
  // Cleared before the question and the reading, so that a check made meanwhile finds no job and
  // the end is not served twice.
  j.running = false;
  j.ended = false;
  j.pid = -1;
  ed().display.backgroundRunning = false;
  mark_windows(WF_HARD | WF_MODE);
  if (j.queryOnDone) {
    // Saying yes also shows the log in a window; without the question the buffer is filled but no
    // window is opened for it.
    if (ask_question(FF_MENU, "Shell command completed, read log", false, false) == MB_YES) read_log_buffer(true);
  } else if (read_log_buffer(false)) {
    echo_message("%s finished: buffer [%s]", {"Quern Process", j.logName});
  } else {
    echo_message("file/buffer error!");
  }
  return true;
}

// True means the process is gone, with its end still to be served. False means either that the
// time ran out or that no job was running.
bool job_wait(int ms) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(ms);
  while (job_running()) {
    if (job_poll()) return true;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return false;
    const int fd = jobs().pidFd;
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      // Capped at one second, so waitpid is tried again even if the descriptor stays silent.
      poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    } else {
      usleep(10000);
    }
  }
  return false;
}

void job_tick() {
  JobState& j = jobs();
  if (!j.running) return;
  job_poll();
  // The spinner moves on ticks 3, 6, 9 and so on, but the poll above runs on each tick.
  if (++j.ticks % 3 != 0) return;
  const DispatchState& d = ed().dispatch;
  if (d.isearchRunning || d.promptActive || d.macroDefining) return;
  DisplayState& ds = ed().display;
  ds.spinner = (ds.spinner + 1) & 3;
  mark_windows(WF_MODE);
  j.spinnerMoved = true;
}

bool job_spinner_moved() {
  JobState& j = jobs();
  const bool moved = j.spinnerMoved;
  j.spinnerMoved = false;
  return moved;
}

bool read_log_buffer(bool show) {
  // The name kept from the start is preferred, since QNLOG may have changed while the job ran.
  const std::string& log = jobs().logName.empty() ? (jobs().logName = log_file_name()) : jobs().logName;
  Buffer* bp = find_file_buffer(log);
  if (bp) {
    bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_READONLY));
    if (buffer_clear(0, bp) != TRUE) return false;
  } else {
    bp = buffer_find(make_buffer_name(log), true);
    if (!bp) return false;
  }
  const int status = read_file_to_buffer(bp, log, true);
  // Done even after a failed read, because buffer_clear has removed the lines the windows pointed
  // to.
  show_from_top(bp);
  if (status != FILE_OK) return false;
  if (show && bp->windowCount == 0) {
    if (!buffer_display(bp, false)) return false;
    show_from_top(bp);
  }
  return true;
}

// A negative pid signals the whole process group, so programs started by the shell are reached
// too. The tests matter: a reaped pid may belong to another process, and an unset pid of -1 would
// turn into process 1.
void jobs_end_of_run() {
  JobState& j = jobs();
  // The log goes, so nobody would see what the job still writes: it is told
  // to hang up, as a shell tells its jobs when it ends.
  if (j.running && !j.ended && j.pid > 0) kill(-j.pid, SIGHUP);
  stop_watching();
  if (!j.logName.empty()) unlink(j.logName.c_str());
}

}  // namespace quern
