// The interface every front end (window, terminal, headless) implements.
// The core speaks only through it and never sees a toolkit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quern {

struct WindowGeometry;

// Colour codes of screen cells.
enum ColorCode { COLOR_TEXT = 0, COLOR_MODE = 1, COLOR_TOUCHED = 2, COLOR_SELECT = 3, COLOR_ECHO = 4 };

// Message box answers.
constexpr int MB_YES = 6;
constexpr int MB_NO = 7;
constexpr int MB_CANCEL = 2;
constexpr int MB_OK = 1;

enum class MessageBoxKind { Ok, YesNo, YesNoCancel };

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Waits up to `timeout_ms` (-1: without limit) for input and turns what
  // arrives into key codes or queued commands in the input queue. Returns
  // false when no input can ever arrive (a script ran out).
  virtual bool wait_input(int timeout_ms) = 0;

  // Grid size in character cells.
  virtual int rows() const = 0;
  virtual int cols() const = 0;

  // Drawing: a run of characters at a cell in a colour code; erase from a
  // column to the end of the row; the caret.
  virtual void draw_text(int row, int col, std::string_view text, int color) = 0;
  virtual void erase_to_eol(int row, int col, int color) = 0;
  virtual void place_caret(int row, int col) = 0;
  virtual void flush() {}

  virtual void beep() = 0;
  // The visible bell: flash for about two timer ticks instead of a sound.
  virtual void visible_bell() { beep(); }
  virtual void set_title(std::string_view title) {}
  // Yes/No/Cancel box; returns MB_YES, MB_NO, MB_CANCEL or MB_OK.
  virtual int message_box(std::string_view text, std::string_view title, MessageBoxKind kind) = 0;
  // Capability queries: without dialogs, questions go to the echo line.
  virtual bool has_dialogs() const { return false; }
  virtual bool has_menus() const { return false; }
  // A window on a desktop (the startup file's X11 condition).
  virtual bool is_windowed() const { return false; }

  // The desktop window. Each returns false where the front end has no such
  // window (the caller then says so).
  virtual bool minimize_window(bool restore) { return false; }
  virtual bool move_window(int x, int y) { return false; }
  // Sizes the window so that the grid is exactly rows x cols.
  virtual bool size_window_for_grid(int rows, int cols) { return false; }
  // Colour and font choosers: true when the user chose (`colour` is then the
  // new 0x00BBGGRR value). False also where there is no chooser.
  virtual bool choose_colour(uint32_t& colour) { return false; }
  virtual bool choose_font(std::string& face, int& points) { return false; }
  // The desktop window's place and size; false where there is no window.
  virtual bool window_geometry(WindowGeometry& out) const { return false; }
  virtual bool maximize_window() { return false; }
  // The directory chooser, starting at `dir`: true when one was chosen.
  virtual bool choose_directory(std::string& dir) { return false; }
  // The settings of WindowSettings changed (colours, font, caret, keypad).
  virtual void settings_changed() {}
};

}  // namespace quern
