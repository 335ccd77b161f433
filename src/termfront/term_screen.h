// The terminal's character cells, drawn through ncursesw. The only file that
// includes a curses header: its macros (KEY_HOME, TRUE, ...) clash with ours.
#pragma once
#include <termios.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "display/window_state.h"
#include "frontend/frontend.h"

namespace quern {

class TermScreen {
 public:
  TermScreen();
  ~TermScreen();
  TermScreen(const TermScreen&) = delete;
  TermScreen& operator=(const TermScreen&) = delete;

  // Takes over the terminal on stdin/stdout: raw bytes in, no echo, the
  // alternate screen. False, with the reason in `error`, when there is none.
  bool open(std::string& error);
  // Gives the terminal back as it was. Safe to call twice.
  void close();

  // Gives the terminal back for a while (shell mode) and takes it again;
  // after resume every cell is drawn anew.
  void suspend();
  void resume();

  int rows() const;
  int cols() const;
  // Adopts the terminal's current size and blanks every cell.
  void resize();

  // Draws cells with the wide-character calls, each at its own column. A
  // character the terminal's locale cannot show (or would give another
  // width than the editor did) shows as '?' in each of its cells.
  void draw(int row, int col, std::span<const Cell> cells);
  void erase_to_eol(int row, int col, int color);
  // Sends what changed and leaves the terminal cursor at the cell.
  void show(int caret_row, int caret_col);
  void beep();
  void flash();
  // Shows the stored colours (0x00BBGGRR) where the terminal has 256 colours
  // or true colour; with fewer the fixed eight-colour pairs stay. Every cell
  // is drawn anew at the next show().
  void set_colours(const std::array<uint32_t, UC_COUNT>& colours);

  // One row kept aside while a question borrows it.
  void save_row(int row);
  void restore_row();
  // Rows kept aside while a menu covers them.
  void save_rows(int first, int count);
  void restore_rows();

  // What the terminal was like before open(), for putting it back from a
  // signal handler.
  const termios& original_termios() const { return original_; }
  // The bytes that leave the alternate screen and reset the attributes.
  std::string reset_sequence() const;
  // The byte the Backspace key sends: the tty's erase character when it is
  // BS or DEL (what `stty erase` was told), else terminfo's, else DEL.
  int backspace_byte() const;
  bool utf8() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
  termios original_{};
};

}  // namespace quern
