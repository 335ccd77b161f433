// The terminal's clipboard helpers: OSC 52 and the desktop's copy and paste
// programs, run from argument lists with a bounded wait.
#include "termfront/term_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "external/spawn.h"

namespace quern {
namespace {

using Clock = std::chrono::steady_clock;

// The cap of 1000 makes a poll wake at least once a second: with 2500 ms left the result is 1000.
// A deadline already past gives 0, not a negative number, which poll would take as a wait without
// end.
int ms_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000));
}

// Leaves -1 behind, which the callers read as "this end is finished", so a second call on the same
// variable does nothing.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Waits for the helper until the deadline, then ends it; its exit status
// (-1 when it had to be ended).
int reap(pid_t pid, Clock::time_point deadline) {
  // The child is asked after before the clock is looked at, so one that has already exited still
  // yields its real status when the deadline has passed.
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) break;
    usleep(2000);
  }
  kill(pid, SIGKILL);
  // A blocking wait after SIGKILL collects the child, so that no zombie stays behind; a signal to
  // the editor only restarts it.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts to uint8_t keep bytes above 127 from being sign-extended into the other bits of
    // the group.
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes left over are padded to four digits: "Hi" makes v 0x486900, whose digits 18,
  // 6 and 36 give "SGk" and then "=".
  if (const size_t rest = bytes.size() - i; rest > 0) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Base64 has no control bytes, so nothing in the text can end the sequence early.
std::string osc52_sequence(std::string_view text) { return "\x1b]52;c;" + base64_encode(text) + "\x07"; }

ClipboardHelpers clipboard_helpers(const char* wayland, const char* display,
                                   const std::function<std::string(std::string_view)>& find) {
  ClipboardHelpers h;
  if (wayland && *wayland) {
    const std::string copy = find("wl-copy"), paste = find("wl-paste");
    // Both programs must be found, or the X helpers are tried, provided DISPLAY is set.
    if (!copy.empty() && !paste.empty()) {
      h.copy = {copy, "--type", "text/plain"};
      h.paste = {paste, "--no-newline", "--type", "text"};
      return h;
    }
  }
  if (display && *display) {
    if (const std::string xclip = find("xclip"); !xclip.empty()) {
      h.copy = {xclip, "-selection", "clipboard", "-in"};
      h.paste = {xclip, "-selection", "clipboard", "-out"};
    } else if (const std::string xsel = find("xsel"); !xsel.empty()) {
      h.copy = {xsel, "--clipboard", "--input"};
      h.paste = {xsel, "--clipboard", "--output"};
    }
  }
  return h;
}

bool run_clipboard_helper(const std::vector<std::string>& argv, std::string_view input, std::string* output,
                          int timeoutMs, size_t outputLimit) {
  if (argv.empty()) return false;
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (output && pipe2(out, O_CLOEXEC) != 0) {
    close_fd(in[0]);
    close_fd(in[1]);
    return false;
  }
  // A helper that goes away early must not take the editor with it.
  struct sigaction ignore {}, old {};
  // With SIGPIPE ignored, writing to a helper that has gone fails with EPIPE, which the loop below
  // handles. The setting is process-wide, so each return after this point must restore the old
  // one.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);

  SpawnRequest request;
  request.argv = argv;
  request.input = in[0];
  request.output = output ? out[1] : -1;
  request.quietErrors = true;
  int error = 0;
  const pid_t pid = spawn_process(request, error);
  // The child's ends must be closed here: while the editor itself held out[1], reading out[0]
  // would never reach end of file.
  close_fd(in[0]);
  close_fd(out[1]);
  if (pid <= 0) {
    close_fd(in[1]);
    close_fd(out[0]);
    sigaction(SIGPIPE, &old, nullptr);
    return false;
  }
  // POLLOUT promises only some room, so a blocking write of a large piece could outlast the
  // deadline.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  if (output) {
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    output->clear();
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t written = 0;
  bool fine = true;
  if (input.empty()) close_fd(in[1]);
  // Input and output are served in one loop, since a helper may fill its output pipe before it has
  // read all its input.
  while ((in[1] >= 0 || out[0] >= 0) && Clock::now() < deadline) {
    pollfd fds[2];
    int n = 0;
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    if (out[0] >= 0) fds[n++] = {out[0], POLLIN, 0};
    // After EINTR the revents are still zero, so the pass does nothing and the deadline is checked
    // again.
    if (poll(fds, static_cast<nfds_t>(n), ms_left(deadline)) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in[1]) {
        const ssize_t w = write(in[1], input.data() + written, std::min<size_t>(input.size() - written, 1 << 16));
        if (w > 0) written += static_cast<size_t>(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) close_fd(in[1]);
      } else {
        char buf[1 << 16];
        const ssize_t r = read(out[0], buf, sizeof buf);
        // A piece that would pass the limit is dropped whole: with a limit of 100 and 90 bytes
        // held, 20 more leave 90 and the run fails.
        if (r > 0 && output->size() + static_cast<size_t>(r) <= outputLimit) {
          output->append(buf, static_cast<size_t>(r));
        } else if (r > 0 || (r < 0 && errno != EAGAIN && errno != EINTR) || r == 0) {
          // Only end of file (r == 0) is a good finish.
          fine = fine && r == 0;
          close_fd(out[0]);
        }
      }
    }
  }
  // An end still open here means that the time ran out or poll failed.
  fine = fine && in[1] < 0 && out[0] < 0 && written == input.size();
  close_fd(in[1]);
  close_fd(out[0]);
  // The same deadline covers the exit, so a helper that closes its pipes but lingers is killed and
  // counts as failed.
  const int status = reap(pid, deadline);
  sigaction(SIGPIPE, &old, nullptr);
  return fine && status == 0;
}

}  // namespace quern
