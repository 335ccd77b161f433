// The terminal front end: waiting, input dispatch, questions in the echo row.
#include "termfront/term_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "core/editor.h"
#include "dispatch/keys.h"
#include "display/display.h"
#include "display/utf8.h"
#include "external/lp_print.h"
#include "external/spawn.h"
#include "frontend/input_queue.h"
#include "termfront/term_menu.h"
#include "frontend/menu_bar.h"
#include "termfront/term_screen.h"
#include "termfront/term_signals.h"

namespace quern {

namespace {

// The limits bind twice: rows() and cols() never report more than this, and the drawing calls drop
// whatever starts beyond them.
constexpr int MAX_ROWS = 500;
constexpr int MAX_COLS = 1000;
constexpr std::string_view MODES_ON = "\x1b[?2004h\x1b[?1004h";   // bracketed paste, focus reports
constexpr std::string_view MODES_OFF = "\x1b[?2004l\x1b[?1004l";
constexpr std::string_view TITLE_PUSH = "\x1b[22;0t";               // keep the user's title ...
constexpr std::string_view TITLE_POP = "\x1b[23;0t";                // ... and give it back at the end

// The terminal signals and curses' current screen are per process.
bool g_front_end_open = false;

long long now_ms() {
  using namespace std::chrono;
  // The steady clock keeps the deadlines in pump right when the wall clock is set forward or back
  // during a wait.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The longest text sent to the terminal's clipboard, and how long a copy or
// paste program may take.
constexpr size_t OSC52_MAX = size_t{8} << 20;
constexpr int HELPER_WAIT_MS = 3000;

// substr cuts to what is there, so a string shorter than the prefix simply compares unequal. Used
// on TERM, "vt" matches "vt100" as well as "vt220".
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

TermFrontEnd::TermFrontEnd() = default;

// A failed start leaves g_front_end_open false, so destroying the half-built object here writes
// nothing to the terminal and a later open may try again.
std::unique_ptr<TermFrontEnd> TermFrontEnd::open(std::string& error) {
  if (g_front_end_open) {
    error = "the terminal is already in use";
    return nullptr;
  }
  std::unique_ptr<TermFrontEnd> fe(new TermFrontEnd());
  if (!fe->start(error)) return nullptr;
  return fe;
}

bool TermFrontEnd::start(std::string& error) {
  // The screen comes first because the UTF-8 flag, the backspace byte and the original terminal
  // settings used below are all read from it.
  screen_ = std::make_unique<TermScreen>();
  if (!screen_->open(error)) return false;

  const char* env = std::getenv("TERM");
  const std::string_view term = env ? env : "";
  // Consoles without a window have no title; OSC 2 would only show up as junk.
  titles_ = !(starts_with(term, "linux") || starts_with(term, "vt") || starts_with(term, "dumb") ||
              starts_with(term, "cons"));
  utf8_ = screen_->utf8();
  decoder_ = TermKeyDecoder(screen_->backspace_byte(),
                            starts_with(term, "rxvt") ? TermFlavor::Rxvt : TermFlavor::Standard, utf8_);
  // The same variable curses users already set for this delay.
  if (const char* delay = std::getenv("ESCDELAY"); delay && *delay)
    escape_delay_ms_ = std::clamp(std::atoi(delay), 0, 1000);

  clipboardHelpers_ = clipboard_helpers(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), [](std::string_view name) {
    return program_path(name);
  });

  std::string off(MODES_OFF);
  if (titles_) off += TITLE_POP;
  // The handlers get the complete restoring string up front, and they are installed before the
  // modes are switched on. On failure only the screen has to be undone, since no mode or title
  // sequence has been written yet.
  if (!install_term_signals(screen_->original_termios(), off + screen_->reset_sequence(), error)) {
    screen_->close();
    return false;
  }
  std::string on(MODES_ON);
  if (titles_) on += TITLE_PUSH;
  write_raw(on);
  // Set last, because the destructor takes this flag to mean that there is a terminal state to
  // give back.
  g_front_end_open = true;
  return true;
}

TermFrontEnd::~TermFrontEnd() {
  // After a failed start there is nothing to undo: start has already closed the screen if it had
  // opened it.
  if (!g_front_end_open) return;
  std::string off(MODES_OFF);
  if (titles_) off += TITLE_POP;
  write_raw(off);
  screen_->close();
  // The signal handlers go only after the screen is closed, so they stay in place while the
  // terminal is being restored.
  remove_term_signals();
  g_front_end_open = false;
}

void TermFrontEnd::write_raw(std::string_view bytes) {
  // write may take only part of the bytes, so the loop goes on with the rest. An interrupted call
  // is repeated; any other failure drops what is left without telling the caller.
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// At least one row is reported whatever the screen says, so rows() - 1 is a valid row number for
// the callers that draw in the last row.
int TermFrontEnd::rows() const { return std::clamp(screen_->rows(), 1, MAX_ROWS); }
int TermFrontEnd::cols() const { return std::clamp(screen_->cols(), 1, MAX_COLS); }

PrintResult TermFrontEnd::print(const PrintJob& job) { return print_with_lp(job); }

void TermFrontEnd::draw_cells(int row, int col, std::span<const Cell> cells) {
  if (row >= MAX_ROWS || col >= MAX_COLS) return;
  // Cells past the column limit are cut off: 30 cells at column 990 leave the first 10. The test
  // for col >= 0 keeps the subtraction within the limit.
  if (col >= 0 && cells.size() > static_cast<size_t>(MAX_COLS - col)) cells = cells.first(MAX_COLS - col);
  screen_->draw(row, col, cells);
  dirty_ = true;
}

void TermFrontEnd::erase_to_eol(int row, int col, int color) {
  if (row >= MAX_ROWS) return;
  screen_->erase_to_eol(row, col, color);
  dirty_ = true;
}

// Only remembers the position; the caret moves at the next flush. Boxes and menus read the same
// fields to put the caret back.
void TermFrontEnd::place_caret(int row, int col) {
  caret_row_ = row;
  caret_col_ = col;
  dirty_ = true;
}

void TermFrontEnd::flush() {
  screen_->show(caret_row_, caret_col_);
  dirty_ = false;
}

void TermFrontEnd::beep() { screen_->beep(); }

void TermFrontEnd::settings_changed() {
  if (has_editor()) screen_->set_colours(ed().window.colours);
}

void TermFrontEnd::visible_bell() { screen_->flash(); }

bool TermFrontEnd::clipboard_set(std::string_view text) {
  // Our own copy is taken before anything is sent outside, so the copy counts as done whatever the
  // terminal or the helper makes of it. That is why the result is true in every case.
  clipboard_.assign(text);
  clipboardHasText_ = true;
  // Consoles would show the sequence as junk; a huge one most terminals drop.
  if (titles_ && text.size() <= OSC52_MAX) write_raw(osc52_sequence(text));
  if (!clipboardHelpers_.copy.empty()) run_clipboard_helper(clipboardHelpers_.copy, text, nullptr, HELPER_WAIT_MS);
  return true;
}

bool TermFrontEnd::clipboard_get(std::string& text) {
  // The desktop's clipboard may hold what another program copied since.
  if (!clipboardHelpers_.paste.empty() &&
      run_clipboard_helper(clipboardHelpers_.paste, {}, &text, HELPER_WAIT_MS) && !text.empty())
    return true;
  // The flag, not the length, tells whether something was copied: after copying an empty text this
  // still succeeds and gives an empty text.
  if (!clipboardHasText_) return false;
  text = clipboard_;
  return true;
}

void TermFrontEnd::set_title(std::string_view title) {
  if (!titles_) return;
  std::string osc = "\x1b]2;";
  // Counts characters, not bytes, and counts the dropped control characters too, so at most 200
  // characters of the title are looked at.
  size_t kept = 0;
  const bool utf8Text = text_utf8();
  for (size_t i = 0; i < title.size() && ++kept <= 200;) {
    // The title is text in the editor's character set: a code point each.
    char32_t cp = static_cast<unsigned char>(title[i]);
    int len = utf8Text ? utf8_decode(title, i, cp) : 1;
    // Bytes that do not decode become one '?' each. Stepping by one here also keeps the loop
    // moving, as a length of 0 would never advance i.
    if (len == 0) {
      cp = '?';
      len = 1;
    }
    i += static_cast<size_t>(len);
    // Control characters could end the string early and smuggle in a command.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;
    if (cp < 0x80)
      osc += static_cast<char>(cp);
    else if (utf8_)
      utf8_append(osc, cp);
    else
      osc += '?';
  }
  // BEL ends the title sequence. The filter above lets no control character through, so this is
  // the only one after the introducer.
  osc += '\a';
  write_raw(osc);
}

void TermFrontEnd::watch_descriptor(int fd, short events, std::function<void(short)> handler) {
  // Removing an older entry first keeps one watch per descriptor, so watching a descriptor again
  // replaces its events and handler. pump relies on this when it looks a watch up by number.
  unwatch_descriptor(fd);
  watches_.push_back({fd, events, std::move(handler)});
}

void TermFrontEnd::unwatch_descriptor(int fd) {
  std::erase_if(watches_, [fd](const Watch& w) { return w.fd == fd; });
}

void TermFrontEnd::apply_resize() {
  // Only notes the change. on_resize is called by wait_input or await_events once pump has
  // returned, so the editor does not repaint from inside the wait.
  screen_->resize();
  resized_ = true;
}

bool TermFrontEnd::pump(int timeout_ms, bool watches, std::vector<TermEvent>& events) {
  // -1 stands for no limit; otherwise this is a fixed point in time, so going round the loop does
  // not lengthen the wait. With a timeout of 200 at 5000 the deadline is 5200, and a pass starting
  // at 5150 waits 50 more.
  const long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  std::vector<pollfd> fds;
  std::vector<std::pair<int, short>> ready;
  for (;;) {
    if (take_resize_signal()) {
      apply_resize();
      return true;
    }
    if (termination_signal()) return true;
    long long now = now_ms();
    long long wait = deadline < 0 ? -1 : std::max(0LL, deadline - now);
    // An unfinished escape sequence shortens the wait even when there is no limit: with 30 ms left
    // for it, poll gets 30 rather than -1.
    if (decoder_.pending()) {
      const long long esc_wait = std::max(0LL, escape_deadline_ms_ - now);
      wait = wait < 0 ? esc_wait : std::min(wait, esc_wait);
    }

    fds.clear();
    // The order matters below: entry 0 is the keyboard, entry 1 the resize descriptor, and the
    // watches start at 2.
    fds.push_back({STDIN_FILENO, POLLIN, 0});
    fds.push_back({resize_signal_fd(), POLLIN, 0});
    if (watches)
      for (const Watch& w : watches_) fds.push_back({w.fd, w.events, 0});
    // The cap keeps a long wait within poll's int; the deadline check at the bottom sends the loop
    // round again if it ran out early. A wait of -1 passes unchanged and means no limit to poll.
    const int n = poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(wait, 1 << 30)));
    if (n < 0) {
      if (errno == EINTR) continue;
      input_gone_ = true;
      return false;
    }
    // Any typed bytes stay unread until a later call, so the resize is handled ahead of them.
    if (fds[1].revents) continue;  // a resize: taken at the top

    if (fds[0].revents) {
      char buf[4096];
      const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
      if (got > 0) {
        decoder_.feed(std::string_view(buf, static_cast<size_t>(got)), events);
        // Each read that leaves a sequence unfinished starts the delay anew, so a sequence
        // arriving in several pieces is given the full time after each piece.
        if (decoder_.pending()) escape_deadline_ms_ = now_ms() + escape_delay_ms_;
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        input_gone_ = true;
        return false;
      }
    }

    bool served = false;
    if (watches) {
      // The ready descriptors are copied out before any handler runs, because handlers may change
      // watches_.
      ready.clear();
      for (size_t i = 2; i < fds.size(); ++i)
        if (fds[i].revents) ready.emplace_back(fds[i].fd, fds[i].revents);
      for (auto [fd, revents] : ready) {
        // An earlier handler may have dropped this watch.
        auto it = std::find_if(watches_.begin(), watches_.end(), [fd](const Watch& w) { return w.fd == fd; });
        if (it == watches_.end()) continue;
        // A copy is called, since a handler that unwatches its own descriptor would otherwise
        // destroy the function object while it runs.
        auto handler = it->handler;
        handler(revents);
        served = true;
      }
    }
    if (!events.empty() || served) return true;

    now = now_ms();
    // Timing out may give no event at all, as for a sequence cut short, and then the wait goes on
    // until its own deadline.
    if (decoder_.pending() && now >= escape_deadline_ms_) {
      decoder_.time_out(events);
      if (!events.empty()) return true;
    }
    if (deadline >= 0 && now >= deadline) return true;
  }
}

namespace {

// True while the command loop waits for the first key of a command.
bool between_commands() {
  if (!has_editor()) return false;
  const Editor& e = ed();
  // Every condition must hold for F10 to open the menu bar. In the middle of a key sequence, at a
  // prompt or during an incremental search it is queued like any other key.
  return e.text.startupFinished && e.dispatch.keySeqCount == 0 && !e.dispatch.promptActive &&
         !e.dispatch.isearchRunning && !e.echo.modalBoxUp && !e.dispatch.pushedBack;
}

}  // namespace

// The result tells wait_input whether to stop. F10 counts as input because menu_bar leaves
// something queued; a focus report does not, so the next event is taken in the same call.
bool TermFrontEnd::dispatch(const TermEvent& e) {
  switch (e.kind) {
    case TermEvent::Kind::Key:
      if (e.code == KEY_F1 + 9 && between_commands()) {
        menu_bar();
        return true;
      }
      queue_key(e.code);
      return true;
    case TermEvent::Kind::Command:
      queue_command(KEXTEND, e.text);
      return true;
    case TermEvent::Kind::Paste:
      if (on_paste)
        on_paste(e.text);
      else
        type_paste(e.text);
      return true;
    case TermEvent::Kind::FocusIn:
    case TermEvent::Kind::FocusOut:
      if (on_focus) on_focus(e.kind == TermEvent::Kind::FocusIn);
      return false;
  }
  return false;
}

// Without a paste handler the text is typed, each control byte behind C-q so
// that it is inserted rather than run.
void TermFrontEnd::type_paste(std::string_view text) {
  // The unsigned type keeps bytes from 0x80 up out of the control test and makes them positive key
  // codes. A tab, 0x09, is queued as C-q followed by 0x09.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) queue_key(CTRL('Q'));
    queue_key(c);
  }
}

void TermFrontEnd::serve_termination() {
  const int sig = termination_signal();
  if (!sig) return;
  // If the handler is not set, or does return, the default action is put back and the signal
  // raised again, so the process ends by that signal.
  if (on_terminate) on_terminate(sig);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

bool TermFrontEnd::wait_input(int timeout_ms) {
  serve_termination();
  if (backlog_.empty()) {
    // Events already decoded are handed out before the loss of input is reported, because this is
    // tested only with an empty backlog.
    if (input_gone_) return false;
    if (dirty_) flush();
    std::vector<TermEvent> events;
    // The result is not needed: pump records lost input in input_gone_, and the next call with an
    // empty backlog returns false. A plain timeout returns true with nothing queued.
    pump(timeout_ms, true, events);
    backlog_.insert(backlog_.end(), events.begin(), events.end());
    if (resized_) {
      resized_ = false;
      if (on_resize) on_resize();
    }
    serve_termination();
  }
  // Events are served until one counts as input; the rest wait for the next call, which then does
  // not poll.
  while (!backlog_.empty()) {
    const TermEvent e = std::move(backlog_.front());
    backlog_.pop_front();
    if (dispatch(e)) break;
  }
  return true;
}

bool TermFrontEnd::run_on_terminal(const std::function<void()>& run) {
  std::string off(MODES_OFF);
  if (titles_) off += TITLE_POP;
  write_raw(off);
  // The size is taken before the screen is suspended, as the terminal may be resized while the
  // other program has it.
  const int oldRows = rows();
  const int oldCols = cols();
  screen_->suspend();
  run();
  screen_->resume();
  std::string on(MODES_ON);
  if (titles_) on += TITLE_PUSH;
  write_raw(on);
  // The comparison below covers a size change made meanwhile, so a resize noted earlier must not
  // call on_resize a second time.
  resized_ = false;
  // Same size: the caller has the editor repaint the blank glass.
  if ((rows() != oldRows || cols() != oldCols) && on_resize) on_resize();
  return true;
}

int TermFrontEnd::message_box(std::string_view text, std::string_view title, MessageBoxKind kind) {
  const std::string_view hint = kind == MessageBoxKind::Ok        ? " (press a key)"
                                : kind == MessageBoxKind::YesNo   ? " (y or n) "
                                                                  : " (y, n or C-g) ";
  std::string question(text.empty() ? title : text);
  std::replace_if(question.begin(), question.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');

  auto draw_question = [&] {
    // Row and room are worked out on every call, since a resize may come between two drawings. The
    // last column stays free for the caret: with 80 columns room is 79, and the 10 characters of "
    // (y or n) " leave 69 for the question.
    const int row = rows() - 1;
    const int room = std::max(0, cols() - 1);
    // The question as the echo line shows text, cut so that the hint fits.
    std::vector<Cell> line;
    text_cells(question, COLOR_ECHO, 0, std::max(0, room - static_cast<int>(hint.size())), line);
    text_cells(hint, COLOR_ECHO, 0, room - static_cast<int>(line.size()), line);
    screen_->draw(row, 0, line);
    screen_->erase_to_eol(row, static_cast<int>(line.size()), COLOR_ECHO);
    screen_->show(row, static_cast<int>(line.size()));
  };
  bool row_saved = true;
  screen_->save_row(rows() - 1);
  draw_question();

  auto answer_for = [&](const TermEvent& e) -> int {
    // Focus reports still reach the editor while the question is up, and -1 keeps it open. A paste
    // is ignored, so pasted text cannot answer, not even where any key would do.
    if (e.kind == TermEvent::Kind::FocusIn || e.kind == TermEvent::Kind::FocusOut) {
      dispatch(e);
      return -1;
    }
    if (e.kind == TermEvent::Kind::Paste) return -1;
    if (kind == MessageBoxKind::Ok) return MB_OK;
    if (e.kind == TermEvent::Kind::Key) {
      switch (e.code) {
        case 'y': case 'Y': return MB_YES;
        case 'n': case 'N': return MB_NO;
        case CTRL('G'): case KEY_ESC: return MB_CANCEL;
        default: break;
      }
    }
    // Reached by other keys and by queued commands when a yes or no is wanted: the question stays
    // and waits again.
    screen_->beep();
    return -1;
  };

  int answer = -1;
  while (answer < 0) {
    const bool live = await_events([&] {
      row_saved = false;  // the glass is blank now; the editor repaints it all
      draw_question();
    });
    if (!live) {
      // With the input gone nobody can answer, so a question counts as cancelled, never as yes.
      answer = kind == MessageBoxKind::Ok ? MB_OK : MB_CANCEL;
      break;
    }
    // Keys typed after the answer stay in the backlog for the editor.
    while (!backlog_.empty() && answer < 0) {
      const TermEvent e = std::move(backlog_.front());
      backlog_.pop_front();
      answer = answer_for(e);
    }
  }

  if (row_saved)
    screen_->restore_row();
  else
    screen_->erase_to_eol(rows() - 1, 0, COLOR_TEXT);
  // The question left the caret behind its hint; this puts it back where the editor last placed
  // it.
  flush();
  return answer;
}

int TermFrontEnd::popup_menu(const std::vector<std::string>& items, bool rightButton) {
  TextMenu menu(items);
  // A menu with nothing to select is not shown at all.
  if (menu.selected() < 0) return -1;
  int saved = -1;  // the first row kept aside
  int savedCount = 0;
  auto draw = [&](bool afresh) {
    if (afresh) saved = -1;  // the glass is blank now; the editor repaints it all
    menu.place(rows(), cols(), caret_row_, caret_col_);
    const std::vector<std::vector<Cell>> box = menu.cells();
    // The rows below are saved only when the box first appears, moves or changes height. Saving
    // again at the same place would keep the menu itself as the background. The old rows go back
    // before new ones are saved.
    if (saved != menu.top() || savedCount != static_cast<int>(box.size())) {
      if (saved >= 0) screen_->restore_rows();
      saved = menu.top();
      savedCount = static_cast<int>(box.size());
      screen_->save_rows(saved, savedCount);
    }
    for (size_t i = 0; i < box.size(); ++i) screen_->draw(menu.top() + static_cast<int>(i), menu.left(), box[i]);
    screen_->show(caret_row_, caret_col_);
  };
  const int result = menu_loop(draw, [&menu](int key) { return menu.feed(key); });
  if (saved >= 0) screen_->restore_rows();
  flush();
  return result >= 0 ? result : -1;
}

bool TermFrontEnd::await_events(const std::function<void()>& redraw) {
  // A signal that ends pump gives no events, so the caller's loop comes back here and it is served
  // then.
  serve_termination();
  if (!backlog_.empty()) return true;
  if (input_gone_) return false;
  std::vector<TermEvent> events;
  // Launcher pings are still answered; a request waits for the command loop.
  pump(-1, true, events);
  backlog_.insert(backlog_.end(), events.begin(), events.end());
  if (resized_) {
    resized_ = false;
    // The editor repaints first and the box is drawn over it; the other way round the repaint
    // would cover the box.
    if (on_resize) on_resize();
    redraw();
  }
  return true;
}

int TermFrontEnd::menu_loop(const std::function<void(bool afresh)>& draw, const std::function<int(int key)>& feed) {
  draw(false);
  int result = TextMenu::KEEP;
  while (result == TextMenu::KEEP) {
    if (!await_events([&] { draw(true); })) {
      result = TextMenu::CANCEL;
      break;
    }
    // Stops at the deciding key, leaving later ones in the backlog for the editor. Pastes and
    // queued commands that arrive while the menu is open are dropped.
    while (!backlog_.empty() && result == TextMenu::KEEP) {
      const TermEvent e = std::move(backlog_.front());
      backlog_.pop_front();
      if (e.kind == TermEvent::Kind::Key) {
        result = feed(e.code);
        if (result == TextMenu::KEEP) draw(false);
      } else if (e.kind == TermEvent::Kind::FocusIn || e.kind == TermEvent::Kind::FocusOut) {
        dispatch(e);
      }
    }
  }
  return result;
}

// F10 between commands: the menu bar as text; a choice is served as the
// window serves a chosen menu item.
void TermFrontEnd::menu_bar() {
  TextMenuBar bar(menu_bar_view(MENU_STYLE_PLAIN));
  bool saved = false;
  auto draw = [&](bool afresh) {
    // The open box may change from one key to the next, so the clean rows go back before they are
    // saved again. After a resize the old copy no longer fits the glass and is skipped.
    if (saved && !afresh) screen_->restore_rows();
    // With 24 rows this is 23: rows 0 to 22 are saved and row 23 is left alone.
    const int last = std::max(1, rows() - 1);  // the echo row stays
    screen_->save_rows(0, last);
    saved = true;
    screen_->draw(0, 0, bar.title_row(cols()));
    TextMenu& menu = bar.menu();
    menu.place(last + 1, cols(), 0, bar.title_column());
    const std::vector<std::vector<Cell>> box = menu.cells();
    for (size_t i = 0; i < box.size(); ++i) screen_->draw(menu.top() + static_cast<int>(i), menu.left(), box[i]);
    screen_->show(caret_row_, caret_col_);
  };
  const int id = menu_loop(draw, [&bar](int key) { return bar.feed(key); });
  if (saved) screen_->restore_rows();
  flush();
  // The command runs after the rows are restored and flushed, so whatever it draws is not
  // overwritten by the saved rows.
  if (id > 0) menu_command(id);
  // A pass of the loop shows the result; a command queued by the choice
  // brings one anyway, and must find its own keys after it.
  if (!input_pending()) queue_command(KEXTEND, "");
}

}  // namespace quern
