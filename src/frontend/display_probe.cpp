// Whether a window system answers, probed with plain sockets.
#include "frontend/display_probe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace quern {
namespace {

// Connects to the socket at `path` in the file system, or, with `abstract`,
// to the Linux abstract socket of that name (no file: the name's length is
// part of the address).
bool unix_socket_answers(const std::string& path, bool abstract) {
  sockaddr_un addr{};
  const size_t at = abstract ? 1 : 0;
  if (at + path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + at, path.c_str(), path.size());
  const socklen_t length =
      abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size()) : sizeof addr;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool x_display_answers(const char* display) {
  if (!display || !*display) return false;
  const std::string d(display);
  if (d[0] != ':') return true;
  const std::string number = d.substr(1, d.find('.') - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  // X servers listen on both; in a sandbox without /tmp/.X11-unix only the
  // abstract one is there.
  const std::string path = "/tmp/.X11-unix/X" + number;
#ifdef __linux__
  if (unix_socket_answers(path, true)) return true;
#endif
  return unix_socket_answers(path, false);
}

bool wayland_answers(const char* name) {
  if (!name || !*name) return false;
  std::string path(name);
  if (path[0] != '/') {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir) return false;
    path = std::string(dir) + "/" + path;
  }
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool display_available() {
  return x_display_answers(std::getenv("DISPLAY")) || wayland_answers(std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace quern
