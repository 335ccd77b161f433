// Redisplay: the virtual screen, the window pass, the mode lines and the
// selection highlight. Everything is drawn through the front end.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "core/editor.h"

namespace quern {

// Largest grid redisplay keeps.
constexpr int MAX_SCREEN_ROWS = 500;
constexpr int MAX_SCREEN_COLS = 1000;

// Screen row flags.
constexpr uint8_t ROW_CHANGED = 0x01;  // must be compared and drawn
constexpr uint8_t ROW_BUILT = 0x02;    // built in this update
constexpr uint8_t ROW_WHOLE = 0x04;    // draw from column 0 and erase to the right edge
constexpr uint8_t ROW_CURRENT = 0x08;  // belongs to the current window

// Bits of the select word.
constexpr int SELECT_KEYBOARD = 0x01;  // the region follows the dot
constexpr int SELECT_MATCH = 0x02;     // a search match is shown
constexpr int SELECT_DRAG = 0x04;      // a mouse drag draws it

// Kinds of selection refresh.
constexpr int SELECTION_REMOVE = 1;  // take the highlight away
constexpr int SELECTION_MARK = 2;    // only mark the lines
constexpr int SELECTION_SHOW = 4;    // mark the lines and draw

// Passes of update_windows.
constexpr int PASS_TEXT = 1;
constexpr int PASS_MODE = 2;

// Takes the grid size from the front end (limited to the largest grid, with a
// message box when cut) and allocates the screens; the next update repaints all.
void screen_open();
void screen_close();
// Follows a new front-end size; false and nothing changed when no grid is open.
bool screen_resize();
void set_screen_garbaged();

void update();
void update_windows(int pass);
// Draws the windows that changed since the last update, for readers that
// wait for a key outside the command loop (prompts and questions), so that
// a list they popped up is on the screen while they wait.
void update_changed_windows();
void mark_windows(int flags);
void clear_window_flags(int flags);

// Character cells. These two are the only places that know how wide a
// character is and where the next one starts (inline: loops over long lines
// call them once per byte). A byte of 0x80 and above is one column (shown as
// its Latin-1 character); a UTF-8 mode would change only these and char_cell.
inline int char_width(const Line* lp, int32_t offset, int64_t col) {
  uint8_t c = lp->get(offset);
  if (c >= 0x20) return 1;
  if (c == '\t') {
    int tab = ed().display.tabWidth > 1 ? ed().display.tabWidth : 1;
    return tab - static_cast<int>(col % tab);
  }
  return 2;
}
inline int32_t char_next(const Line* lp, int32_t offset) { return offset + 1; }
// True when the 8 bytes at `offset` (all inside the line) are 8 characters of
// one column each, so that long lines are measured 8 bytes at a time. Part of
// the same rule as char_width: no control character, no tab.
inline bool plain_eight(const Line* lp, int32_t offset) {
  uint64_t x;
  std::memcpy(&x, lp->text() + offset, sizeof x);
  constexpr uint64_t ones = 0x0101010101010101ULL;
  return ((x - ones * 0x20) & ~x & (ones * 0x80)) == 0;  // no byte below 0x20
}
// The i-th cell of the character at `offset`: blanks for a tab, "^X" for a
// control character, the byte itself otherwise.
char char_cell(const Line* lp, int32_t offset, int i);
// Display column of `offset` in `lp` (clamped to the line's length).
int64_t display_column(const Line* lp, int32_t offset);

// The selection.
bool selection_active();
void selection_refresh(int kind);
// Starts a selection of the given SELECT_ kind at the current window.
void selection_start(int bit);
// Ends a selection, removing its highlight.
void selection_end();
// Drops the selection record when its buffer goes away.
void selection_forget_buffer(Buffer* bp);

// Device layer: a cursor, a colour and an output run collected into one
// front-end call per run of cells of one colour.
void move_cursor(int row, int col);
void set_colour(int colour);
void put_char(int c);
void put_text(std::string_view text);
void erase_to_eol();
void erase_rows(int first, int last);
void flush();

}  // namespace quern
