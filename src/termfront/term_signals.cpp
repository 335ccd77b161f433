// Signal handling for the terminal front end.
#include "termfront/term_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace quern {

namespace {

constexpr int FATAL_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT,
                                 SIGBUS, SIGFPE, SIGSEGV, SIGTERM};
constexpr size_t FATAL_COUNT = std::size(FATAL_SIGNALS);

// A signal handler can reach only static data, so this state cannot live in
// the front end object.
struct SignalState {
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t ending = 0;  // SIGHUP or SIGTERM waiting to be served
  bool installed = false;
  termios original{};
  char reset[512] = {};
  size_t reset_len = 0;
  int pipe_fd[2] = {-1, -1};
  struct sigaction old_winch {};
  struct sigaction old_fatal[FATAL_COUNT] = {};
};
SignalState g_signals;

void on_winch(int) {
  const int saved = errno;
  const char c = 'w';
  [[maybe_unused]] ssize_t r = write(g_signals.pipe_fd[1], &c, 1);  // a full pipe already says it
  errno = saved;
}

void on_fatal(int sig) {
  const bool wasArmed = g_signals.armed;
  if (g_signals.armed) {
    g_signals.armed = 0;
    [[maybe_unused]] ssize_t r = write(STDOUT_FILENO, g_signals.reset, g_signals.reset_len);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_signals.original);
  }
  if (wasArmed && (sig == SIGHUP || sig == SIGTERM)) {
    // A closed terminal or a polite kill: the editor is woken to save the
    // changed buffers to their incremental copies first. The default action
    // is back already, so a second signal ends the process at once.
    const int saved = errno;
    g_signals.ending = sig;
    const char c = 't';
    [[maybe_unused]] ssize_t r = write(g_signals.pipe_fd[1], &c, 1);
    errno = saved;
    return;
  }
  // SA_RESETHAND has put the default action back and SA_NODEFER lets it act
  // at once, so the process ends the way the signal meant (with a core dump
  // where it makes one).
  raise(sig);
}

}  // namespace

bool install_term_signals(const termios& original, std::string_view reset, std::string& error) {
  if (g_signals.installed) remove_term_signals();
  if (pipe2(g_signals.pipe_fd, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  g_signals.original = original;
  g_signals.reset_len = std::min(reset.size(), sizeof g_signals.reset);
  std::memcpy(g_signals.reset, reset.data(), g_signals.reset_len);

  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_winch;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &g_signals.old_winch);

  sa.sa_handler = on_fatal;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (size_t i = 0; i < FATAL_COUNT; ++i) sigaction(FATAL_SIGNALS[i], &sa, &g_signals.old_fatal[i]);
  g_signals.armed = 1;
  g_signals.installed = true;
  return true;
}

void remove_term_signals() {
  if (!g_signals.installed) return;
  g_signals.armed = 0;
  sigaction(SIGWINCH, &g_signals.old_winch, nullptr);
  for (size_t i = 0; i < FATAL_COUNT; ++i) sigaction(FATAL_SIGNALS[i], &g_signals.old_fatal[i], nullptr);
  close(g_signals.pipe_fd[0]);
  close(g_signals.pipe_fd[1]);
  g_signals.pipe_fd[0] = g_signals.pipe_fd[1] = -1;
  g_signals.installed = false;
}

int resize_signal_fd() { return g_signals.pipe_fd[0]; }

bool take_resize_signal() {
  if (g_signals.pipe_fd[0] < 0) return false;
  bool resized = false;
  char buf[64];
  ssize_t n;
  while ((n = read(g_signals.pipe_fd[0], buf, sizeof buf)) > 0)
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] == 'w') resized = true;
  return resized;
}

int termination_signal() { return g_signals.ending; }

}  // namespace quern
