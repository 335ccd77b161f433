// Starting outside programs: fork, then only async-signal-safe calls in the
// child; a close-on-exec pipe carries the errno of a failed start back.
#include "external/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quern {
namespace {

// Every descriptor from `first` up is closed, except `keep`.
void close_from(int first, int keep) {
#ifdef SYS_close_range
  if (keep >= first) {
    if (keep > first && syscall(SYS_close_range, first, keep - 1, 0) != 0) {
      for (int fd = first; fd < keep; ++fd) close(fd);
    }
    if (syscall(SYS_close_range, keep + 1, ~0U, 0) == 0) return;
    first = keep + 1;
  } else if (syscall(SYS_close_range, first, ~0U, 0) == 0) {
    return;
  }
#endif
  for (int fd = first; fd < 1024; ++fd)
    if (fd != keep) close(fd);
}

[[noreturn]] void child_fail(int pipeFd) {
  const int e = errno;
  ssize_t ignored = write(pipeFd, &e, sizeof e);
  (void)ignored;
  _exit(127);
}

// The child's side: everything between fork and exec.
[[noreturn]] void child_exec(const SpawnRequest& r, char* const* argv, int pipeFd) {
  if (r.keepTerminal) {
    // A process group of its own in the terminal's foreground, so that the
    // terminal's C-c and C-z go to it and never to the editor.
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpid());
  }
  // The editor's own signal handling and mask are not the program's.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD, SIGHUP, SIGTERM, SIGWINCH})
    sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  if (!r.keepTerminal) {
    // A session of its own: no terminal, so neither the keys typed into the
    // editor nor its C-g ever reach the program.
    setsid();
    const int in = r.input >= 0 ? r.input : open("/dev/null", O_RDONLY);
    if (in < 0) child_fail(pipeFd);
    dup2(in, 0);
    const int out = r.output >= 0 ? r.output : open("/dev/null", O_WRONLY);
    if (out < 0) child_fail(pipeFd);
    dup2(out, 1);
    const int err = r.quietErrors && r.output >= 0 ? open("/dev/null", O_WRONLY) : out;
    if (err < 0) child_fail(pipeFd);
    dup2(err, 2);
  }
  close_from(3, pipeFd);
  if (!r.directory.empty() && chdir(r.directory.c_str()) != 0) child_fail(pipeFd);
  execvp(argv[0], argv);
  child_fail(pipeFd);
}

}  // namespace

pid_t spawn_process(const SpawnRequest& r, int& error) {
  error = 0;
  if (r.argv.empty() || r.argv[0].empty()) {
    error = ENOENT;
    return -1;
  }
  // Everything the child needs is ready before the fork.
  std::vector<char*> argv;
  for (const std::string& a : r.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = errno;
    return -1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error = errno;
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    close(fds[0]);
    if (r.detached) {
      // The grandchild runs the program; the child ends at once, so the
      // program belongs to init and leaves no zombie behind.
      const pid_t grandchild = fork();
      if (grandchild < 0) child_fail(fds[1]);
      if (grandchild > 0) _exit(0);
    }
    child_exec(r, argv.data(), fds[1]);
  }
  close(fds[1]);
  if (r.keepTerminal) setpgid(pid, pid);  // both sides, whichever runs first
  int childErrno = 0;
  ssize_t got;
  do {
    got = read(fds[0], &childErrno, sizeof childErrno);
  } while (got < 0 && errno == EINTR);
  close(fds[0]);
  if (r.detached) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (got == static_cast<ssize_t>(sizeof childErrno)) {
    if (!r.detached) {
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    error = childErrno ? childErrno : ENOEXEC;
    return -1;
  }
  return r.detached ? 0 : pid;
}

int run_interactive(const SpawnRequest& request) {
  int error = 0;
  const pid_t pid = spawn_process(request, error);
  if (pid < 0) return error;
  // Taking the terminal back from the background needs SIGTTOU ignored.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTTOU, &ignore, &old);
  tcsetpgrp(STDIN_FILENO, pid);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r == pid && WIFSTOPPED(status)) {
      // Stopped before it had the terminal, or by its own C-z: it goes on.
      tcsetpgrp(STDIN_FILENO, pid);
      kill(-pid, SIGCONT);
      continue;
    }
    break;
  }
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigaction(SIGTTOU, &old, nullptr);
  return 0;
}

std::string program_path(std::string_view name, const char* path) {
  if (name.empty() || name.find('/') != std::string_view::npos || !path) return {};
  std::string_view dirs(path);
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate(dir);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

bool split_words(std::string_view text, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote == '\'') {
      if (c == '\'') quote = 0; else word += c;
      continue;
    }
    if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
        word += text[++i];
      } else {
        word += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\' && i + 1 < text.size()) {
      word += text[++i];
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  return quote == 0;
}

}  // namespace quern
