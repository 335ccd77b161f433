// Whether a window system answers, probed with plain sockets.
#include "frontend/display_probe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace quern {
namespace {

bool unix_socket_answers(const std::string& path) {
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool x_display_answers(const char* display) {
  if (!display || !*display) return false;
  const std::string d(display);
  if (d[0] != ':') return true;
  const std::string number = d.substr(1, d.find('.') - 1);
  return unix_socket_answers("/tmp/.X11-unix/X" + number);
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
