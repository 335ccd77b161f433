// The editor's end of the launcher socket: the listening socket, the
// launchers connected to it and the request waiting for the command loop.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quern {

namespace launcher {
class FrameReader;
}

struct LauncherConnection {
  int fd = -1;
  std::shared_ptr<launcher::FrameReader> reader;
};

struct LauncherState {
  LauncherState() = default;
  LauncherState(const LauncherState&) = delete;
  LauncherState& operator=(const LauncherState&) = delete;
  // Closes every descriptor and takes the socket away again.
  ~LauncherState();

  int listenFd = -1;
  int lockFd = -1;              // held while this editor owns the socket
  std::string socketPath;
  std::vector<LauncherConnection> connections;
  int pendingFd = -1;           // asked for its message file; served between commands
  long pendingLparam = 0;
  bool serving = false;         // the message file is being evaluated
  // Set by the front end: start or stop waiting on a descriptor, calling
  // launcher_descriptor_ready when it is readable.
  std::function<void(int fd, bool watch)> watch;
  // Set by a front end with a window of its own: bring it to the front once
  // a request was served.
  std::function<void()> served;
};

}  // namespace quern
