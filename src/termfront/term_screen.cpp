// ncursesw output for the terminal front end.
#define NCURSES_WIDECHAR 1
#include "termfront/term_screen.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "frontend/frontend.h"

namespace quern {

namespace {

constexpr int COLOR_CODES = 5;

// A terminfo string without its "$<n>" padding, which only tputs understands.
std::string capability(const char* name) {
  const char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = cap; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Terminal types to try in turn: tmux's own entry is missing on older systems.
std::vector<std::string> terminal_types() {
  const char* env = std::getenv("TERM");
  std::string term = env && *env ? env : "dumb";
  std::vector<std::string> types{term};
  if (term.rfind("tmux", 0) == 0) {
    types.push_back(term.find("256") != std::string::npos ? "screen-256color" : "screen");
    types.push_back("screen");
  }
  return types;
}

}  // namespace

struct TermScreen::State {
  SCREEN* screen = nullptr;
  std::array<wchar_t, 256> glyph{};
  std::array<attr_t, COLOR_CODES> attr{};
  std::array<short, COLOR_CODES> pair{};
  std::vector<cchar_t> cells;  // reused by draw()
  std::vector<cchar_t> saved;
  int saved_row = -1;
  int backspace = 0x7F;
  bool utf8 = false;
  std::string reset;
};

TermScreen::TermScreen() : s_(std::make_unique<State>()) {}
TermScreen::~TermScreen() { close(); }

bool TermScreen::open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &original_) != 0) {
    error = "cannot read the terminal settings";
    return false;
  }
  std::setlocale(LC_CTYPE, "");
  s_->utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  for (const std::string& type : terminal_types()) {
    s_->screen = newterm(type.c_str(), stdout, stdin);
    if (s_->screen) break;
  }
  if (!s_->screen) {
    error = "cannot use the terminal type \"" + terminal_types().front() + "\"";
    return false;
  }
  set_term(s_->screen);
  // Every byte comes to us undigested: the decoder knows the sequences.
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(1);

  // Text, mode line (inverse), touched lines, selection (inverse), echo line.
  s_->attr = {A_NORMAL, A_REVERSE, A_NORMAL, A_REVERSE, A_NORMAL};
  if (has_colors()) {
    start_color();
    short fg = -1, bg = -1;
    if (use_default_colors() == ERR) {
      fg = COLOR_WHITE;
      bg = COLOR_BLACK;
    }
    const short foreground[COLOR_CODES] = {fg, fg, COLOR_BLUE, fg, COLOR_RED};
    for (short i = 0; i < COLOR_CODES; ++i) {
      init_pair(i + 1, foreground[i], bg);
      s_->pair[i] = i + 1;
    }
  } else {
    s_->attr[COLOR_TOUCHED] = A_BOLD;
  }

  for (int b = 0; b < 256; ++b) {
    const bool shown = (b >= 0x20 && b < 0x7F) || (b >= 0xA0 && wcwidth(static_cast<wchar_t>(b)) == 1);
    s_->glyph[b] = shown ? static_cast<wchar_t>(b) : L'?';
  }

  const cc_t erase = original_.c_cc[VERASE];
  if (erase == 0x08 || erase == 0x7F) {
    s_->backspace = erase;
  } else {
    const std::string kbs = capability("kbs");
    s_->backspace = kbs == "\b" ? 0x08 : 0x7F;
  }
  s_->reset = capability("sgr0") + capability("cnorm") + capability("rmcup");

  clear();
  refresh();
  return true;
}

void TermScreen::close() {
  if (!s_->screen) return;
  endwin();
  delscreen(s_->screen);
  s_->screen = nullptr;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &original_);
}

void TermScreen::suspend() {
  if (!s_->screen) return;
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &original_);
}

void TermScreen::resume() {
  if (!s_->screen) return;
  // Whatever was typed for the shell and left unread is not for the editor.
  tcflush(STDIN_FILENO, TCIFLUSH);
  reset_prog_mode();
  refresh();
  resize();
}

int TermScreen::rows() const { return s_->screen ? LINES : 0; }
int TermScreen::cols() const { return s_->screen ? COLS : 0; }

void TermScreen::resize() {
  if (!s_->screen) return;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  erase();
  clearok(stdscr, TRUE);
  s_->saved_row = -1;
}

void TermScreen::draw(int row, int col, std::string_view text, int color) {
  if (!s_->screen || row < 0 || row >= LINES) return;
  if (col < 0) {
    text.remove_prefix(std::min<size_t>(text.size(), static_cast<size_t>(-col)));
    col = 0;
  }
  if (col >= COLS) return;
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(COLS - col));
  if (n == 0) return;
  if (color < 0 || color >= COLOR_CODES) color = COLOR_TEXT;
  s_->cells.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const wchar_t wc[2] = {s_->glyph[static_cast<unsigned char>(text[i])], L'\0'};
    setcchar(&s_->cells[i], wc, s_->attr[color], s_->pair[color], nullptr);
  }
  mvadd_wchnstr(row, col, s_->cells.data(), static_cast<int>(n));
}

void TermScreen::erase_to_eol(int row, int col, int color) {
  if (!s_->screen || col >= COLS) return;
  col = std::max(col, 0);
  draw(row, col, std::string(static_cast<size_t>(COLS - col), ' '), color);
}

void TermScreen::show(int caret_row, int caret_col) {
  if (!s_->screen) return;
  wmove(stdscr, std::clamp(caret_row, 0, LINES - 1), std::clamp(caret_col, 0, COLS - 1));
  wnoutrefresh(stdscr);
  doupdate();
}

void TermScreen::beep() {
  if (s_->screen) ::beep();
}

void TermScreen::flash() {
  if (s_->screen) ::flash();
}

void TermScreen::save_row(int row) {
  s_->saved_row = -1;
  if (!s_->screen || row < 0 || row >= LINES) return;
  s_->saved.resize(static_cast<size_t>(COLS) + 1);
  if (mvwin_wchnstr(stdscr, row, 0, s_->saved.data(), COLS) == ERR) return;
  s_->saved.resize(static_cast<size_t>(COLS));
  s_->saved_row = row;
}

void TermScreen::restore_row() {
  if (!s_->screen || s_->saved_row < 0 || s_->saved_row >= LINES) return;
  mvadd_wchnstr(s_->saved_row, 0, s_->saved.data(), static_cast<int>(s_->saved.size()));
  s_->saved_row = -1;
}

std::string TermScreen::reset_sequence() const { return s_->reset; }
int TermScreen::backspace_byte() const { return s_->backspace; }
bool TermScreen::utf8() const { return s_->utf8; }

}  // namespace quern
