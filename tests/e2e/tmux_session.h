// Drives the real editor in a detached tmux session: keys in, screen out.
#pragma once
#include <string>

namespace quern::test {

class TmuxSession {
 public:
  // Starts `command` in a fresh tmux server of its own, `cols` x `rows`, with
  // QNHOME set to a fresh directory that goes away with the session (the
  // command starts in that directory), and XDG_RUNTIME_DIR to a private
  // directory inside it.
  TmuxSession(const std::string& command, int cols = 80, int rows = 24);
  ~TmuxSession();

  bool ok() const { return ok_; }
  // The QNHOME the program in the session was given.
  const std::string& home() const { return home_; }
  // tmux send-keys arguments, e.g. "C-x" "C-c" or -l "text".
  void send(const std::string& keys);
  void send_literal(const std::string& text);
  // Pastes `text` as a terminal does, in bracketed-paste brackets.
  void paste(const std::string& text);
  std::string screen();
  // The screen with the terminal's colour and attribute sequences in it.
  std::string screen_attributes();
  // The row of the terminal's cursor, -1 when tmux does not say.
  int cursor_y();
  int cursor_x();
  // Gives the terminal a new size, as a user dragging its window would.
  void resize(int cols, int rows);
  // Waits up to `ms` for `text` to appear on the screen.
  bool wait_for(const std::string& text, int ms = 5000);
  // Waits for the program to end (its pane to close).
  bool wait_exit(int ms = 5000);

 private:
  std::string tmux(const std::string& args);
  std::string socket_;
  std::string home_;
  bool ok_ = false;
};

bool tmux_available();
// A UTF-8 locale the system has ("C.utf8", "en_US.UTF-8", ...), empty when none.
std::string utf8_locale();

}  // namespace quern::test
