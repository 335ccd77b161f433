/*
 * Runs a program inside a private tmux server, so that a test can type keys into it and read its
 * screen as text. The constructor starts the server and the destructor kills it; in between, each
 * operation is a tmux command line run through the shell, tied to the same server by the socket
 * name. Nothing reports when the program has finished drawing, so the waiting methods poll the
 * screen or the pane state until a deadline.
 */
#include "e2e/tmux_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quern::test {
namespace {

// Only standard output is returned and the exit status is dropped, so a failed popen looks the
// same as a command that printed nothing. Callers that want error text add 2>&1.
std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// Within single quotes the shell changes nothing, so only the quote itself needs work: it's
// becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

}  // namespace

bool tmux_available() { return system("command -v tmux >/dev/null 2>&1") == 0; }

std::string utf8_locale() {
  std::string names = run("locale -a 2>/dev/null");
  // Earlier names win, and a match counts only at the start of a line of the list.
  for (const char* want : {"C.utf8", "C.UTF-8", "en_US.utf8", "en_US.UTF-8"}) {
    size_t at = names.find(want);
    if (at != std::string::npos && (at == 0 || names[at - 1] == '\n')) return want;
  }
  return {};
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows) {
  socket_ = "quern-e2e-" + std::to_string(getpid()) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  // A home of its own, so that no startup file or other run's files get in.
  std::string templ = std::string(getenv("TMPDIR") && *getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/quern-e2e-home-XXXXXX";
  // mkdtemp fills in the X's in place. home_ is set only after it succeeds, so the destructor
  // removes only a directory made here.
  if (mkdtemp(templ.data()) == nullptr) return;
  home_ = templ;
  // A socket directory of its own too, so that the editor never meets the
  // user's running editor or its launcher. The program starts in that home:
  // whatever it writes beside itself (incremental copies of unnamed buffers)
  // goes away with the session.
  const std::string runtime = home_ + "/.run";
  if (mkdir(runtime.c_str(), 0700) != 0) return;
  // The command is quoted as a whole because a second shell, started by tmux, parses it again.
  // remain-on-exit keeps the pane after the program ends, which wait_exit needs.
  std::string cmd = "tmux -L " + socket_ + " -f /dev/null new-session -d -s e2e -c " + quote(home_) + " -x " +
                    std::to_string(cols) + " -y " + std::to_string(rows) + " " +
                    quote("TERM=xterm-256color QNHOME=" + quote(home_) + " XDG_RUNTIME_DIR=" + quote(runtime) + " " +
                          command) +
                    " && tmux -L " + socket_ + " set-option -t e2e remain-on-exit on >/dev/null && echo started";
  ok_ = run(cmd + " 2>&1").find("started") != std::string::npos;
}

TmuxSession::~TmuxSession() {
  run("tmux -L " + socket_ + " kill-server >/dev/null 2>&1");
  if (!home_.empty()) run("rm -rf " + quote(home_));
}

std::string TmuxSession::tmux(const std::string& args) { return run("tmux -L " + socket_ + " " + args + " 2>&1"); }

// The keys go unquoted, so the shell splits "C-x u" into two keys; a key such as '>' must bring
// its own quotes.
void TmuxSession::send(const std::string& keys) { tmux("send-keys -t e2e " + keys); }

// With -l, "Enter" is typed as five letters instead of pressing the key.
void TmuxSession::send_literal(const std::string& text) { tmux("send-keys -t e2e -l " + quote(text)); }

void TmuxSession::paste(const std::string& text) {
  tmux("set-buffer -b e2e " + quote(text));
  tmux("paste-buffer -p -d -b e2e -t e2e");
}

std::string TmuxSession::screen() { return tmux("capture-pane -p -t e2e"); }

std::string TmuxSession::screen_attributes() { return tmux("capture-pane -p -e -t e2e"); }

int TmuxSession::cursor_y() {
  std::string out = tmux("display-message -p -t e2e '#{cursor_y}'");
  // An error message from tmux gives -1 here, where stoi would throw.
  if (out.empty() || out[0] < '0' || out[0] > '9') return -1;
  return std::stoi(out);
}

int TmuxSession::cursor_x() {
  std::string out = tmux("display-message -p -t e2e '#{cursor_x}'");
  if (out.empty() || out[0] < '0' || out[0] > '9') return -1;
  return std::stoi(out);
}

void TmuxSession::resize(int cols, int rows) {
  tmux("resize-window -t e2e -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

// Text already on the screen matches at once, and a newline in it matches across two rows.
bool TmuxSession::wait_for(const std::string& text, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxSession::wait_exit(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (tmux("display-message -p -t e2e '#{pane_dead}'").find('1') != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace quern::test
