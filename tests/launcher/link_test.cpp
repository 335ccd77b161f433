// The editor's end of the launcher socket, driven by a client in the test.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/buffer.h"
#include "core/editor.h"
#include "files/file_support.h"
#include "launcher/protocol.h"
#include "startup/launcher_link.h"
#include "support/harness.h"

namespace quern {
namespace {

using namespace launcher;

// Points the socket directory at a scratch directory for one test.
class RuntimeDir {
 public:
  // The old value is copied because setenv may invalidate the pointer getenv returned. had_ tells
  // a variable that was unset from one that was set but empty, which the destructor must restore
  // differently.
  RuntimeDir() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("XDG_RUNTIME_DIR", d_.dir().c_str(), 1);
  }
  ~RuntimeDir() {
    if (had_)
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  std::string quern_dir() const { return d_ / "quern"; }

 private:
  // Removed only after the destructor's body has run, so the variable no longer points at the
  // directory by then.
  test::ScratchDir d_;
  bool had_ = false;
  std::string old_;
};

// Returns a connected descriptor that the caller must close, or -1 with nothing left open. The
// address starts zeroed and one byte is held back from the copy, so the path is always terminated.
int connect_to(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// What the editor has written back so far.
std::string received(int fd) {
  std::string out;
  char buf[256];
  pollfd p{fd, POLLIN, 0};
  // Reading ends after 100 ms of silence or when the other end closes. An empty result therefore
  // means nothing came within that time.
  while (poll(&p, 1, 100) > 0) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// The front end's part: serve whatever descriptor is readable.
void pump_launcher(Editor& e) {
  // One round may only accept the client, and its frame can be read only when its own descriptor
  // is polled in a later round. The list is rebuilt each time because the handler changes the
  // connections.
  for (int round = 0; round < 3; ++round) {
    std::vector<pollfd> fds;
    fds.push_back({e.launcher.listenFd, POLLIN, 0});
    for (const LauncherConnection& c : e.launcher.connections) fds.push_back({c.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 50) <= 0) continue;
    // Walks the local list, not the editor's connections, so the handler may add or drop
    // connections meanwhile.
    for (const pollfd& p : fds)
      if (p.revents) launcher_descriptor_ready(p.fd);
  }
}

TEST(LauncherLink, PingIsEchoedRequestWaitsForTheLoop) {
  RuntimeDir rt;
  test::FileEditor f;
  f.t.editor().startup.homeDir = f.d.dir();
  std::string message;
  ASSERT_TRUE(launcher_listen(message)) << message;
  const int fd = connect_to(rt.quern_dir() + "/kiln-editor");
  // The connection succeeds before the editor has accepted it: the kernel holds it in the listen
  // queue until the pump runs.
  ASSERT_GE(fd, 0);

  ASSERT_TRUE(send_text(fd, message_frame(Frame::Kind::Ack, 0, 42)));
  pump_launcher(f.t.editor());
  EXPECT_EQ(received(fd), "return 0\nkiln ack 0 42\n");

  const std::string file = f.d / "b.txt";
  test::put_file(file, "bravo\n");
  const std::string msg = f.d / "quern.msg";
  test::put_file(msg, request_line(RequestKind::Find, file));
  // The mode is set outright because the file's permissions decide whether the request is taken;
  // with 0660, in the next test, it is refused.
  chmod(msg.c_str(), 0600);
  ASSERT_TRUE(send_text(fd, message_frame(Frame::Kind::Msg, REQUEST_CODE, 42)));
  pump_launcher(f.t.editor());
  EXPECT_TRUE(launcher_request_pending());
  EXPECT_EQ(f.t.buffer()->fileName, "") << "nothing is evaluated from the socket's handler";
  EXPECT_EQ(received(fd), "") << "the request returns only once it ran";

  ASSERT_TRUE(launcher_serve_pending());
  EXPECT_EQ(f.t.buffer()->fileName, file);
  EXPECT_FALSE(std::filesystem::exists(msg)) << "the message file is consumed";
  // The answer to the launcher comes from serving the request, not from receiving it.
  EXPECT_EQ(received(fd), "return 1\n");
  EXPECT_FALSE(launcher_serve_pending());
  close(fd);
}

TEST(LauncherLink, RefusedMessageFileChangesNothing) {
  RuntimeDir rt;
  test::FileEditor f;
  f.t.editor().startup.homeDir = f.d.dir();
  std::string message;
  ASSERT_TRUE(launcher_listen(message)) << message;
  const int fd = connect_to(rt.quern_dir() + "/kiln-editor");
  const std::string file = f.d / "b.txt";
  test::put_file(file, "bravo\n");
  const std::string msg = f.d / "quern.msg";
  test::put_file(msg, request_line(RequestKind::Find, file));
  // The group's write bit is enough to have the file refused.
  chmod(msg.c_str(), 0660);
  ASSERT_TRUE(send_text(fd, message_frame(Frame::Kind::Msg, REQUEST_CODE, 1)));
  pump_launcher(f.t.editor());
  // TRUE says that a pending request was dealt with, not that it was carried out: this one is
  // refused and still returns TRUE.
  ASSERT_TRUE(launcher_serve_pending());
  EXPECT_EQ(f.t.buffer()->fileName, "");
  EXPECT_NE(f.t.last_message().find("writable by others"), std::string::npos) << f.t.last_message();
  EXPECT_TRUE(std::filesystem::exists(msg)) << "a refused file is left alone";
  EXPECT_EQ(received(fd), "return 1\n") << "the launcher is still answered";
  close(fd);
}

TEST(LauncherLink, StaleSocketIsReplacedALiveOneIsNot) {
  RuntimeDir rt;
  test::TestEditor first;
  std::string message;
  {
    // A crashed editor leaves its socket behind, with nobody listening.
    ASSERT_EQ(mkdir(rt.quern_dir().c_str(), 0700), 0);
    const std::string path = rt.quern_dir() + "/kiln-editor";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const int old = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(old, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing a bound socket does not remove its file, so the path stays behind with no listener.
    close(old);
    // Makes sure the leftover really refuses connections, as otherwise the editor would be right
    // to leave it alone.
    ASSERT_LT(connect_to(path), 0);
  }
  ASSERT_TRUE(launcher_listen(message)) << message;
  const int fd = connect_to(rt.quern_dir() + "/kiln-editor");
  EXPECT_GE(fd, 0) << "the new editor listens";
  close(fd);

  // A second editor leaves the first one's socket alone, and says nothing.
  {
    test::TestEditor second;
    EXPECT_FALSE(launcher_listen(message));
    EXPECT_EQ(message, "");
  }
  // Tried only after the second editor is destroyed, so its cleanup is covered too: it must not
  // remove a socket it did not create.
  const int again = connect_to(rt.quern_dir() + "/kiln-editor");
  EXPECT_GE(again, 0) << "the first editor still serves";
  close(again);
}

TEST(LauncherLink, WideSocketDirectoryIsRefused) {
  RuntimeDir rt;
  test::TestEditor t;
  ASSERT_EQ(mkdir(rt.quern_dir().c_str(), 0700), 0);
  // Set by chmod because the umask cuts down the mode given to mkdir; with a umask of 022, asking
  // for 0777 would give 0755.
  ASSERT_EQ(chmod(rt.quern_dir().c_str(), 0777), 0);
  std::string message;
  EXPECT_FALSE(launcher_listen(message));
  EXPECT_NE(message.find("mode 0777"), std::string::npos) << message;
  EXPECT_NE(message.find("qrnStart will be unreachable"), std::string::npos) << message;
  struct stat st {};
  EXPECT_NE(lstat((rt.quern_dir() + "/kiln-editor").c_str(), &st), 0) << "no socket in a directory others may enter";
}

}  // namespace
}  // namespace quern
