// qrnStart: hands the files named on its command line to the running editor,
// starting one when none runs.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "launcher/protocol.h"

using namespace quern::launcher;

namespace {

constexpr size_t MAX_FILES = 48;
constexpr size_t REQUEST_LINE_MAX = 255;  // what the editor's evaluator takes

// Messages go where the user started us from; there is no window of our own.
void say(const std::string& text) { std::fprintf(stderr, "qrnStart: %s\n", text.c_str()); }

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Options {
  bool print = false;
  bool view = false;
  std::vector<std::string> files;
};

Options parse_words(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string w = argv[i];
    if (w == "/p")
      o.print = true;
    else if (w == "/v")
      o.view = true;
    else if (o.files.size() < MAX_FILES)
      o.files.push_back(w);
    else if (o.files.size() == MAX_FILES)
      say("too many files; only the first " + std::to_string(MAX_FILES) + " are opened");
  }
  return o;
}

std::string own_directory() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

std::string current_directory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return "/";
  std::string d = buf;
  if (d.back() != '/') d += '/';
  return d;
}

// The editor program: QNEDIT, else wqrn beside us, else wqrn on PATH.
std::string editor_program() {
  if (const char* e = std::getenv("QNEDIT"); e && *e) return e;
  const std::string beside = own_directory() + "wqrn";
  if (own_directory().size() > 0 && access(beside.c_str(), X_OK) == 0) return beside;
  return "wqrn";
}

bool has_wildcards(const std::string& name) { return name.find_first_of("*?[") != std::string::npos; }

bool is_directory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The absolute paths one argument stands for: its pattern expanded within
// its own directory, or the name itself when nothing matches.
std::vector<std::string> expand_argument(const std::string& arg, const std::string& cwd) {
  const size_t slash = arg.rfind('/');
  const std::string dirPart = slash == std::string::npos ? "" : arg.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? arg : arg.substr(slash + 1);
  const std::string dir = dirPart.empty() ? cwd : (dirPart[0] == '/' ? dirPart : cwd + dirPart);
  std::vector<std::string> out;
  struct stat st {};
  if (has_wildcards(name) && lstat((dir + name).c_str(), &st) != 0) {
    const std::string pattern = name == "*.*" ? "*" : name;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string entry = e->d_name;
        if (fnmatch(pattern.c_str(), entry.c_str(), FNM_PERIOD) != 0) continue;
        if (is_directory(dir + entry)) continue;
        out.push_back(dir + entry);
      }
      closedir(d);
    }
    std::sort(out.begin(), out.end());
  }
  if (out.empty()) out.push_back(dir + name);
  return out;
}

std::string home_directory() {
  for (const char* var : {"QNHOME", "HOME"})
    if (const char* v = std::getenv(var); v && *v) return v;
  say("Neither QNHOME nor HOME defined! This may not work...");
  return own_directory();
}

// Writes the request lines; the file appears under its name whole, private
// to this user.
bool write_message_file(const std::string& text) {
  const std::string path = join_path(home_directory(), MESSAGE_FILE_NAME);
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

std::string build_requests(const Options& o, RequestKind kind) {
  const std::string cwd = current_directory();
  std::string text;
  for (const std::string& arg : o.files) {
    for (const std::string& path : expand_argument(arg, cwd)) {
      std::string line = request_line(kind, path);
      // The evaluator refuses long lines and then stops reading the file.
      if (line.size() - 2 > REQUEST_LINE_MAX) {
        say("file name too long for a request: " + path);
        continue;
      }
      text += line;
    }
  }
  return text;
}

// A connection to the running editor of this user; -1 when none runs.
int connect_editor(const std::string& socketPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || peer_uid(fd) != static_cast<long>(geteuid())) {
    close(fd);
    return -1;
  }
  return fd;
}

int wait_for_editor(const std::string& socketPath, pid_t child) {
  const long long end = now_ms() + static_cast<long long>(TICKS) * TICK_MS;
  while (now_ms() < end) {
    if (int fd = connect_editor(socketPath); fd >= 0) return fd;
    // An editor that could not start ends at once; no use waiting for it.
    if (child > 0 && waitpid(child, nullptr, WNOHANG) == child) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}

// Reads frames until one arrives; false when the editor went away.
bool next_frame(int fd, FrameReader& reader, Frame& frame, int timeout_ms) {
  std::string line;
  for (;;) {
    while (reader.next(line))
      if (parse_frame(line, frame)) return true;
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return false;
    char buf[256];
    const ssize_t got = n < 0 ? -1 : recv(fd, buf, sizeof buf, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || !reader.feed(buf, static_cast<size_t>(got))) return false;
  }
}

enum class Outcome { Done, NoAck, Gone };

// The exchange: ping every tick; at the first echo send the request and wait
// for it to return; end at the next echo. 30 ticks without an answer is a
// time-out, before and after the request.
Outcome exchange(int fd) {
  const long me = static_cast<long>(getpid());
  FrameReader reader;
  int countdown = TICKS;
  bool sent = false;
  long long nextTick = now_ms();
  for (;;) {
    const long long now = now_ms();
    if (now >= nextTick) {
      if (countdown <= 0) return Outcome::NoAck;
      if (!send_text(fd, message_frame(Frame::Kind::Ack, 0, me))) return Outcome::Gone;
      --countdown;
      nextTick = now + TICK_MS;
      continue;
    }
    Frame f;
    std::string line;
    if (!next_frame(fd, reader, f, static_cast<int>(nextTick - now))) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) != 0) return Outcome::Gone;  // closed, not just quiet
      continue;
    }
    if (countdown <= 0) return Outcome::NoAck;
    if (f.kind != Frame::Kind::Ack) continue;  // a ping returning
    if (sent) return Outcome::Done;
    if (!send_text(fd, message_frame(Frame::Kind::Msg, REQUEST_CODE, me))) return Outcome::Gone;
    // The request returns once the editor has run it, between two of its
    // commands: however long the user takes to finish a prompt.
    for (;;) {
      if (!next_frame(fd, reader, f, -1)) return Outcome::Gone;
      if (f.kind == Frame::Kind::Return) break;
    }
    sent = true;
    countdown = TICKS;
    nextTick = now_ms();
  }
}

int hand_over(int fd, const Options& o, bool started) {
  if (o.files.empty()) {
    // Only making sure an editor runs: a file left by an exchange that
    // failed must not be run now.
    unlink(join_path(home_directory(), MESSAGE_FILE_NAME).c_str());
  } else {
    const RequestKind kind = o.print ? (started ? RequestKind::PrintExit : RequestKind::Print)
                                     : (o.view ? RequestKind::View : RequestKind::Find);
    if (!write_message_file(build_requests(o, kind))) say("Can not open message file!");
  }
  const Outcome r = exchange(fd);
  close(fd);
  if (r == Outcome::Done) return 0;
  say("Quern did not acknowledge!");
  return 1;
}

void quiet_stdio() {
  const int null = open("/dev/null", O_RDWR);
  if (null < 0) return;
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  if (null > 2) close(null);
}

bool has_display() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(var); v && *v) return true;
  return false;
}

// No display but a terminal: the editor takes over this terminal, and a
// child of ours hands it the files once its socket is up.
int start_in_terminal(const Options& o, const std::string& program, const std::string& socketPath) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    say("Failed to exec Quern! [" + program + "]");
    return 1;
  }
  if (child == 0) {
    quiet_stdio();
    const int fd = wait_for_editor(socketPath, 0);
    _exit(fd < 0 ? 1 : hand_over(fd, o, true));
  }
  const char* args[] = {program.c_str(), "-nw", nullptr};
  execvp(program.c_str(), const_cast<char* const*>(args));
  kill(child, SIGTERM);
  say("Failed to exec Quern! [" + program + "]");
  return 1;
}

// With a display: the editor opens its own window, detached from us.
pid_t start_detached(const std::string& program) {
  const pid_t child = fork();
  if (child != 0) return child;
  setsid();
  quiet_stdio();
  const char* args[] = {program.c_str(), nullptr};
  execvp(program.c_str(), const_cast<char* const*>(args));
  _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse_words(argc, argv);
  const std::string dir = socket_directory();
  std::string error;
  if (!private_directory(dir, true, error)) {
    say(error);
    return 1;
  }
  const int lock = try_lock_file(join_path(dir, LAUNCHER_LOCK_NAME));
  if (lock == -1) {
    say("qrnStart is running already!");
    return 1;
  }
  if (lock < 0) {
    say("Cannot lock " + join_path(dir, LAUNCHER_LOCK_NAME));
    return 1;
  }
  const std::string socketPath = join_path(dir, SOCKET_NAME);
  if (int fd = connect_editor(socketPath); fd >= 0) return hand_over(fd, o, false);

  const std::string program = editor_program();
  if (!has_display()) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return start_in_terminal(o, program, socketPath);
    say("Failed to exec Quern! [" + program + "] (no display and no terminal)");
    return 1;
  }
  // The editor is started at most twice before we give up.
  for (int starts = 0; starts < 2; ++starts) {
    const pid_t child = start_detached(program);
    if (child < 0) break;
    if (int fd = wait_for_editor(socketPath, child); fd >= 0) return hand_over(fd, o, true);
  }
  say("Failed to exec Quern! [" + program + "]");
  return 1;
}
