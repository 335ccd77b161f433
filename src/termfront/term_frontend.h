// The terminal front end: ncursesw cells for output, our own decoding of the
// raw input bytes, poll() for waiting. No curses type leaks out of here.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/frontend.h"
#include "termfront/term_clipboard.h"
#include "termfront/term_keys.h"

namespace quern {

class TermScreen;

class TermFrontEnd : public FrontEnd {
 public:
  // Takes over the terminal on stdin/stdout; nothing when there is none
  // (then `error` says why). Only one may exist at a time.
  static std::unique_ptr<TermFrontEnd> open(std::string& error);
  ~TermFrontEnd() override;
  TermFrontEnd(const TermFrontEnd&) = delete;
  TermFrontEnd& operator=(const TermFrontEnd&) = delete;

  bool wait_input(int timeout_ms) override;
  int rows() const override;
  int cols() const override;
  void draw_cells(int row, int col, std::span<const Cell> cells) override;
  void erase_to_eol(int row, int col, int color) override;
  void place_caret(int row, int col) override;
  void flush() override;
  void beep() override;
  void visible_bell() override;
  // The pages go to lp as text.
  PrintResult print(const PrintJob& job) override;
  void set_title(std::string_view title) override;
  int message_box(std::string_view text, std::string_view title, MessageBoxKind kind) override;
  bool run_on_terminal(const std::function<void()>& run) override;
  // The host terminal's clipboard by OSC 52, the desktop's by a helper
  // program when one is there, and always a copy of our own.
  bool clipboard_set(std::string_view text) override;
  bool clipboard_get(std::string& text) override;
  // A text menu below the caret.
  bool has_popup_menu() const override { return true; }
  int popup_menu(const std::vector<std::string>& items, bool rightButton) override;
  // The stored colours, where the terminal can show them.
  void settings_changed() override;

  // Called from wait_input after the terminal changed size (rows() and
  // cols() already tell the new size, the glass is blank).
  std::function<void()> on_resize;
  // Focus reports, where the terminal sends them.
  std::function<void(bool focused)> on_focus;
  // SIGHUP or SIGTERM came: the editor saves what it can and ends the
  // process; it does not return. Without it the process ends at once.
  std::function<void(int sig)> on_terminate;
  // Bracketed paste. The text must go into the buffer as it is, never
  // through the key maps. Until this is set, pasted text is typed as keys
  // with every control byte quoted by C-q.
  std::function<void(std::string_view text)> on_paste;

  // More descriptors for wait_input to wait on besides the keyboard (the
  // launcher socket, job pipes): `handler` runs from wait_input with the
  // poll() events that came. A handler may unwatch any descriptor.
  void watch_descriptor(int fd, short events, std::function<void(short revents)> handler);
  void unwatch_descriptor(int fd);

  // The terminal's locale is UTF-8: typed characters and pastes come in UTF-8.
  bool utf8() const { return utf8_; }

 private:
  TermFrontEnd();
  bool start(std::string& error);

  // Waits up to `timeout_ms` (-1: no limit) for terminal bytes, a resize or,
  // with `watches`, a watched descriptor; decoded events go to `events`.
  // Returns false once the terminal's input is gone.
  bool pump(int timeout_ms, bool watches, std::vector<TermEvent>& events);
  void apply_resize();
  // Hands one event to the editor; true when it queued input.
  bool dispatch(const TermEvent& e);
  // Runs a text menu: `draw` shows it (afresh after the screen was cleared),
  // `feed` takes each key; returns what `feed` returned last.
  // Waits for input while a box or menu of this front end reads keys: the
  // backlog gets what came; after a resize the editor repaints and then
  // `redraw` puts the box back. False when the input is gone for good.
  bool await_events(const std::function<void()>& redraw);
  int menu_loop(const std::function<void(bool afresh)>& draw, const std::function<int(int key)>& feed);
  void menu_bar();
  void type_paste(std::string_view text);
  // Serves a SIGHUP or SIGTERM that came; returns only when none came.
  void serve_termination();
  void write_raw(std::string_view bytes);

  struct Watch {
    int fd;
    short events;
    std::function<void(short)> handler;
  };

  std::unique_ptr<TermScreen> screen_;
  TermKeyDecoder decoder_;
  // Decoded but not yet handed over: the editor gets one key per wait, so a
  // question asked meanwhile sees the keys typed after it, as in a window.
  std::deque<TermEvent> backlog_;
  int escape_delay_ms_ = 50;
  long long escape_deadline_ms_ = 0;  // when a pending ESC stands for itself
  bool resized_ = false;
  bool input_gone_ = false;
  bool titles_ = false;               // the terminal has a title we may set
  bool utf8_ = false;                 // the locale writes UTF-8
  bool dirty_ = false;                // drawn since the last flush
  int caret_row_ = 0;
  int caret_col_ = 0;
  std::vector<Watch> watches_;
  std::string clipboard_;             // the last text copied
  bool clipboardHasText_ = false;
  ClipboardHelpers clipboardHelpers_;
};

}  // namespace quern
