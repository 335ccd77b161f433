// The editor side of the launcher socket.
#include "startup/launcher_link.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "display/display.h"
#include "launcher/protocol.h"
#include "minibuffer/echo.h"
#include "startup/eval.h"

namespace quern {

using launcher::Frame;

// Serves launcher programs over a Unix socket. launcher_listen takes a lock, binds the socket and
// gives it to the front end's watch callback; launcher_descriptor_ready then accepts connections
// or reads frames. Pings are answered at once, while a request only marks its connection as
// pending until launcher_serve_pending evaluates the message file and replies. The launcher state
// owns the descriptors, and its destructor removes the socket before closing the lock, so it
// cannot unlink the socket of an editor that takes the lock next.
LauncherState::~LauncherState() {
  for (const LauncherConnection& c : connections) close(c.fd);
  if (listenFd >= 0) {
    close(listenFd);
    unlink(socketPath.c_str());
  }
  if (lockFd >= 0) close(lockFd);
}

namespace {

LauncherState& ls() { return ed().launcher; }

void watch(int fd, bool on) {
  // The callback is empty until a front end sets it; calls before that do nothing.
  if (ls().watch) ls().watch(fd, on);
}

void drop_connection(int fd) {
  LauncherState& s = ls();
  // The descriptor is unwatched and forgotten before close, because the system may give the same
  // number to the next connection, which must not inherit the old entry or pending request.
  watch(fd, false);
  std::erase_if(s.connections, [fd](const LauncherConnection& c) { return c.fd == fd; });
  if (s.pendingFd == fd) s.pendingFd = -1;
  close(fd);
}

void accept_connections() {
  LauncherState& s = ls();
  for (;;) {
    const int fd = accept4(s.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The listening socket does not block, so the loop takes all waiting connections and ends when
    // accept4 has none left or fails.
    if (fd < 0) return;
    // Only this user's own launcher may talk to the editor.
    if (launcher::peer_uid(fd) != static_cast<long>(geteuid())) {
      close(fd);
      echo_message("Refused a launcher connection from another user");
      continue;
    }
    s.connections.push_back({fd, std::make_shared<launcher::FrameReader>()});
    watch(fd, true);
  }
}

// One frame from a launcher. False when the connection is to be dropped.
bool take_frame(int fd, const std::string& line) {
  LauncherState& s = ls();
  Frame f;
  if (!launcher::parse_frame(line, f)) return false;
  switch (f.kind) {
    case Frame::Kind::Ack:
      // The ping returns, and its echo is posted back.
      return launcher::send_text(fd, launcher::return_frame(0)) &&
             launcher::send_text(fd, launcher::message_frame(Frame::Kind::Ack, f.wparam, f.lparam));
    case Frame::Kind::Msg:
      if (f.wparam != launcher::REQUEST_CODE) {
        echo_message("Unknown message from qrnStart?");
        return launcher::send_text(fd, launcher::return_frame(0));
      }
      // One request at a time: a second one waits in its socket.
      if (s.pendingFd >= 0 && s.pendingFd != fd) return false;
      // No reply is sent yet; the launcher gets it from launcher_serve_pending once the file has
      // been handled.
      s.pendingFd = fd;
      s.pendingLparam = f.lparam;
      return true;
    case Frame::Kind::Return:
      return false;
  }
  return false;
}

void read_connection(int fd) {
  LauncherState& s = ls();
  auto it = std::find_if(s.connections.begin(), s.connections.end(), [fd](const LauncherConnection& c) { return c.fd == fd; });
  if (it == s.connections.end()) return;
  // This copy keeps the reader alive when drop_connection erases its entry, which the loop below
  // can do.
  std::shared_ptr<launcher::FrameReader> reader = it->reader;
  char buf[512];
  const ssize_t n = recv(fd, buf, sizeof buf, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // Zero bytes means the launcher closed its end.
  if (n <= 0 || !reader->feed(buf, static_cast<size_t>(n))) {
    drop_connection(fd);
    return;
  }
  std::string line;
  while (reader->next(line)) {
    if (!take_frame(fd, line)) {
      drop_connection(fd);
      return;
    }
  }
}

// Evaluates the lines of the message file in a scratch buffer of their own.
void evaluate_requests(const std::string& text) {
  Buffer* bp = nullptr;
  for (int i = 0; !bp; ++i) {
    const std::string name = std::to_string(i) + "*launcher*";
    if (!buffer_find(name, false)) bp = buffer_find(name, true);
  }
  bp->flags |= BF_TEMPORARY;
  size_t start = 0;
  // Splits at newlines: "a\nb" and "a\nb\n" both give two lines, and empty lines in between are
  // kept.
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    buffer_append_line(bp, std::string_view(text).substr(start, nl - start));
    start = nl + 1;
  }
  EchoState& e = ed().echo;
  // The earlier quiet setting is put back afterwards, not simply switched off.
  const bool wasQuiet = e.quiet;
  e.quiet = true;
  ls().serving = true;
  eval_buffer(bp);
  ls().serving = false;
  e.quiet = wasQuiet;
  buffer_remove(bp);
}

}  // namespace

bool launcher_listen(std::string& message) {
  LauncherState& s = ls();
  message.clear();
  const std::string dir = launcher::socket_directory();
  if (!launcher::private_directory(dir, true, message)) {
    message += "; qrnStart will be unreachable";
    return false;
  }
  // The editor that holds the lock owns the socket; a socket left without
  // its lock is what a crashed editor left behind.
  const int lock = launcher::try_lock_file(launcher::join_path(dir, launcher::EDITOR_LOCK_NAME));
  // -1 means another editor holds the lock, which is no error, so the message stays empty.
  if (lock == -1) return false;
  if (lock < 0) {
    message = "Cannot lock " + launcher::join_path(dir, launcher::EDITOR_LOCK_NAME) + "; qrnStart will be unreachable";
    return false;
  }
  const std::string path = launcher::join_path(dir, launcher::SOCKET_NAME);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs room for its terminating zero, which the memcpy below copies too; hence >= and
  // not >.
  if (path.size() >= sizeof addr.sun_path) {
    close(lock);
    message = "Socket path " + path + " is too long; qrnStart will be unreachable";
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    struct stat st {};
    // Done only with the lock held. lstat does not follow links, and anything that is not a socket
    // is left in place, which makes bind fail.
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
  }
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    // errno is read before the close calls, which could change it.
    message = "Cannot open " + path + ": " + std::strerror(errno) + "; qrnStart will be unreachable";
    if (fd >= 0) close(fd);
    close(lock);
    return false;
  }
  chmod(path.c_str(), 0600);
  // The state is filled in only after every step worked; the failure paths close their own
  // descriptors.
  s.lockFd = lock;
  s.listenFd = fd;
  s.socketPath = path;
  watch(fd, true);
  return true;
}

void launcher_descriptor_ready(int fd) {
  if (!has_editor()) return;
  if (fd == ls().listenFd)
    accept_connections();
  else
    read_connection(fd);
}

bool launcher_request_pending() { return has_editor() && ls().pendingFd >= 0; }

bool launcher_serve_pending() {
  LauncherState& s = ls();
  if (s.pendingFd < 0) return false;
  const int fd = s.pendingFd;
  // Cleared before the evaluation, so that the next request can be taken.
  s.pendingFd = -1;
  const std::string path = launcher::join_path(ed().startup.homeDir, launcher::MESSAGE_FILE_NAME);
  std::string text, error;
  if (launcher::read_message_file(path, text, error)) {
    evaluate_requests(text);
    // Removed after evaluation so that its lines do not run again with the next request; setting
    // QNDEBUG keeps it.
    if (!std::getenv("QNDEBUG")) unlink(path.c_str());
  } else {
    echo_message("%s", {error});
  }
  mark_windows(WF_HARD | WF_MODE);
  if (s.served) s.served();
  if (!launcher::send_text(fd, launcher::return_frame(1))) drop_connection(fd);
  return true;
}

}  // namespace quern
