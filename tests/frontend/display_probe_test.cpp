// The display probe finds an X server by either of the sockets it listens on.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>

#include "frontend/display_probe.h"

namespace quern {
namespace {

// A listening abstract socket named as an X server names it, for a display
// number that nothing else uses on this machine.
class AbstractXServer {
 public:
  AbstractXServer() {
    std::mt19937 pick(static_cast<unsigned>(getpid()));
    for (int attempt = 0; attempt < 50 && fd_ < 0; ++attempt) {
      const int number = 20000 + static_cast<int>(pick() % 40000);
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      struct stat st;
      if (lstat(path.c_str(), &st) == 0) continue;  // a file socket would answer instead
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path + 1, path.data(), path.size());
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
      if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0 && listen(fd, 4) == 0) {
        fd_ = fd;
        number_ = number;
      } else if (fd >= 0) {
        close(fd);
      }
    }
  }
  ~AbstractXServer() { stop(); }
  void stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool listening() const { return fd_ >= 0; }
  std::string display(const char* screen = "") const { return ":" + std::to_string(number_) + screen; }

 private:
  int fd_ = -1;
  int number_ = 0;
};

TEST(DisplayProbe, AnXServerOnlyOnTheAbstractSocketAnswers) {
  AbstractXServer server;
  ASSERT_TRUE(server.listening());
  EXPECT_TRUE(x_display_answers(server.display().c_str()));
  EXPECT_TRUE(x_display_answers(server.display(".0").c_str()));
  const std::string display = server.display();
  server.stop();
  EXPECT_FALSE(x_display_answers(display.c_str())) << "nothing listens any more";
}

TEST(DisplayProbe, DisplayNamesThatNameNoLocalServer) {
  for (const char* name : {"", ":", ":.0", ":x1", ":1/../../0", ":-1"})
    EXPECT_FALSE(x_display_answers(name)) << name;
  EXPECT_FALSE(x_display_answers(nullptr));
  EXPECT_TRUE(x_display_answers("otherhost:0")) << "a display elsewhere is taken on trust";
}

}  // namespace
}  // namespace quern
