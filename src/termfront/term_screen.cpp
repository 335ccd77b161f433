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

#include "display/utf8.h"
#include "frontend/frontend.h"
#include "termfront/term_colours.h"

namespace quern {

namespace {

constexpr int COLOR_CODES = COLOR_CODE_COUNT;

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

// The direct-colour entry of a terminal type ("xterm-256color" ->
// "xterm-direct"), which gives 24-bit colours through curses.
std::string direct_type(const std::string& term) {
  const std::string suffix = "-256color";
  std::string base = term;
  if (base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
    base.resize(base.size() - suffix.size());
  return base + "-direct";
}

// Terminal types to try in turn: the direct-colour entry first when the
// terminal says it takes true colour; tmux's own entry is missing on older
// systems.
std::string user_terminal_type() {
  const char* env = std::getenv("TERM");
  return env && *env ? env : "dumb";
}

std::vector<std::string> terminal_types() {
  const std::string term = user_terminal_type();
  std::vector<std::string> types;
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm && wants_true_colour(colorterm) && term.find("-direct") == std::string::npos)
    types.push_back(direct_type(term));
  types.push_back(term);
  if (term.rfind("tmux", 0) == 0) {
    types.push_back(term.find("256") != std::string::npos ? "screen-256color" : "screen");
    types.push_back("screen");
  }
  return types;
}

}  // namespace

struct TermScreen::State {
  SCREEN* screen = nullptr;
  std::array<wchar_t, 128> glyph{};
  std::array<attr_t, COLOR_CODES> attr{};
  std::array<short, COLOR_CODES> pair{};
  ColourDepth depth = ColourDepth::Basic;
  std::vector<cchar_t> saved;
  int saved_row = -1;
  std::vector<std::vector<cchar_t>> savedRows;  // under a menu
  int savedFirst = 0;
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
    error = "cannot use the terminal type \"" + user_terminal_type() + "\"";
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

  // Text, mode line (inverse), touched lines, selection (inverse), echo
  // line, control characters and escapes.
  s_->attr = {A_NORMAL, A_REVERSE, A_NORMAL, A_REVERSE, A_NORMAL, A_BOLD};
  if (has_colors()) {
    start_color();
    short fg = -1, bg = -1;
    if (use_default_colors() == ERR) {
      fg = COLOR_WHITE;
      bg = COLOR_BLACK;
    }
    const short foreground[COLOR_CODES] = {fg, fg, COLOR_BLUE, fg, COLOR_RED, COLOR_MAGENTA};
    for (short i = 0; i < COLOR_CODES; ++i) {
      init_pair(i + 1, foreground[i], bg);
      s_->pair[i] = i + 1;
    }
    s_->depth = colour_depth(COLORS);
  } else {
    s_->attr[COLOR_TOUCHED] = A_BOLD;
  }

  for (int b = 0; b < 128; ++b) s_->glyph[b] = b >= 0x20 && b < 0x7F ? static_cast<wchar_t>(b) : L'?';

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

namespace {

// The wide characters of a cell: a printable character and the marks that
// join it, or nothing when the terminal's locale cannot show them in
// `width` cells. Cells are UTF-8 whatever the locale; wchar_t holds code
// points in every locale of the C library we use.
bool cell_glyph(const Cell& cell, int width, std::array<wchar_t, CCHARW_MAX + 1>& wc) {
  const std::string_view text = cell.view();
  size_t n = 0;
  for (size_t at = 0; at < text.size() && n < CCHARW_MAX;) {
    char32_t cp;
    const int len = utf8_decode(text, at, cp);
    if (len == 0) return false;
    const auto c = static_cast<wchar_t>(cp);
    const int w = wcwidth(c);
    if (n == 0 ? w != width : w != 0) return false;
    wc[n++] = c;
    at += static_cast<size_t>(len);
  }
  wc[n] = L'\0';
  return n > 0;
}

}  // namespace

void TermScreen::draw(int row, int col, std::span<const Cell> cells) {
  if (!s_->screen || row < 0 || row >= LINES) return;
  // Every cell is placed at its own column: a run written in one call lets
  // curses tidy up the halves of wide characters it overwrites in ways that
  // can take the new ones apart.
  cchar_t cc;
  std::array<wchar_t, CCHARW_MAX + 1> wc{};
  for (size_t i = 0; i < cells.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c < 0) continue;
    if (c >= COLS) break;
    const Cell& cell = cells[i];
    if (cell.is_covered()) continue;  // drawn with the wide character before it
    const int color = cell.colour < COLOR_CODES ? cell.colour : COLOR_TEXT;
    const int width = i + 1 < cells.size() && cells[i + 1].is_covered() ? 2 : 1;
    bool shown;
    if (cell.len == 1 && static_cast<unsigned char>(cell.text[0]) < 0x80) {
      wc[0] = s_->glyph[static_cast<unsigned char>(cell.text[0])];
      wc[1] = L'\0';
      shown = true;
    } else {
      shown = (width == 1 || c + 1 < COLS) && cell_glyph(cell, width, wc);
    }
    if (!shown) {
      // Cells stay in line even so: one '?' for each.
      const wchar_t q[2] = {L'?', L'\0'};
      setcchar(&cc, q, s_->attr[color], s_->pair[color], nullptr);
      for (int k = 0; k < width && c + k < COLS; ++k) mvwadd_wch(stdscr, row, c + k, &cc);
      continue;
    }
    setcchar(&cc, wc.data(), s_->attr[color], s_->pair[color], nullptr);
    mvwadd_wch(stdscr, row, c, &cc);
  }
}

void TermScreen::set_colours(const std::array<uint32_t, UC_COUNT>& colours) {
  if (!s_->screen || s_->depth == ColourDepth::Basic) return;
  const auto pairs = code_colours(colours);
  const bool direct = s_->depth == ColourDepth::Direct;
  for (int i = 0; i < COLOR_CODES; ++i) {
    const int fg = direct ? direct_colour(pairs[i].fg) : nearest_256(pairs[i].fg);
    const int bg = direct ? direct_colour(pairs[i].bg) : nearest_256(pairs[i].bg);
    init_extended_pair(i + 1, fg, bg);
  }
  clearok(curscr, TRUE);
}

void TermScreen::erase_to_eol(int row, int col, int color) {
  if (!s_->screen || col >= COLS) return;
  col = std::max(col, 0);
  std::vector<Cell> blanks(static_cast<size_t>(COLS - col), Cell(' ', color));
  draw(row, col, blanks);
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

void TermScreen::save_rows(int first, int count) {
  s_->savedRows.clear();
  s_->savedFirst = first;
  if (!s_->screen) return;
  for (int row = first; row < first + count && row >= 0 && row < LINES; ++row) {
    std::vector<cchar_t> cells(static_cast<size_t>(COLS) + 1);
    if (mvwin_wchnstr(stdscr, row, 0, cells.data(), COLS) == ERR) break;
    cells.resize(static_cast<size_t>(COLS));
    s_->savedRows.push_back(std::move(cells));
  }
}

void TermScreen::restore_rows() {
  if (!s_->screen) return;
  for (size_t i = 0; i < s_->savedRows.size(); ++i) {
    const int row = s_->savedFirst + static_cast<int>(i);
    if (row < LINES) mvadd_wchnstr(row, 0, s_->savedRows[i].data(), static_cast<int>(s_->savedRows[i].size()));
  }
  s_->savedRows.clear();
}

std::string TermScreen::reset_sequence() const { return s_->reset; }
int TermScreen::backspace_byte() const { return s_->backspace; }
bool TermScreen::utf8() const { return s_->utf8; }

}  // namespace quern
