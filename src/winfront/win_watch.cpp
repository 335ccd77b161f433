// The window front end's descriptors: outside descriptors the editor waits on
// (the launcher socket and its connections) and the pipe through which a
// SIGTERM or SIGHUP reaches the event loop.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QtCore/QSocketNotifier>
#include <QtWidgets/QWidget>

#include <cerrno>
#include <csignal>

#include "winfront/win_frontend.h"
#include "winfront/win_window.h"

namespace quern {
namespace {

int g_pipe[2] = {-1, -1};

void on_ending_signal(int sig) {
  // SA_RESETHAND has put the default action back: a second signal ends the
  // process at once.
  const int saved = errno;
  const char c = static_cast<char>(sig);
  [[maybe_unused]] ssize_t r = write(g_pipe[1], &c, 1);
  errno = saved;
}

}  // namespace

void WinFrontEnd::watch_descriptor(int fd, std::function<void()> handler) {
  unwatch_descriptor(fd);
  auto* n = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read);
  QObject::connect(n, &QSocketNotifier::activated, [this, handler] {
    woken_ = true;
    handler();
  });
  watches_[fd] = n;
}

void WinFrontEnd::unwatch_descriptor(int fd) {
  auto it = watches_.find(fd);
  if (it == watches_.end()) return;
  // The handler may be the caller: the notifier goes once it has returned.
  it->second->setEnabled(false);
  it->second->deleteLater();
  watches_.erase(it);
}

void WinFrontEnd::raise_window() {
  if (window_->isMinimized()) window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

bool WinFrontEnd::catch_ending_signals() {
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  struct sigaction sa {};
  sa.sa_handler = on_ending_signal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  watch_descriptor(g_pipe[0], [this] {
    char c = 0;
    if (read(g_pipe[0], &c, 1) != 1) return;
    const int sig = static_cast<unsigned char>(c);
    if (on_terminate) on_terminate(sig);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  });
  return true;
}

}  // namespace quern
