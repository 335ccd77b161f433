// Waiting for outside programs: a short sleep between looks, the front end
// served in between so that the keyboard is read.
#include "external/child_wait.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "core/editor.h"
#include "dispatch/keys.h"

namespace quern {

ChildWait wait_child_or_quit(pid_t pid, int& status) {
  for (;;) {
    const pid_t r = waitpid(pid, &status, has_editor() ? WNOHANG : 0);
    if (r == pid) return ChildWait::Ended;
    if (r < 0 && errno != EINTR) return ChildWait::Failed;
    if (!has_editor()) continue;
    ed().fe().wait_input(0);
    auto& input = ed().queues.input;
    if (auto quit = std::find(input.begin(), input.end(), CTRL('G')); quit != input.end()) {
      input.erase(quit);
      return ChildWait::Quit;
    }
    const timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

void end_child(pid_t pid) {
  // spawn_process made it the leader of a group of its own.
  if (kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace quern
