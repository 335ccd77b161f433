// Redisplay: the virtual screen, the window pass, the mode lines and the
// selection highlight. Everything is drawn through the front end.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Characters and their cells. Text is stepped over and shown as UTF-8 or as
// Latin-1 (one byte, one character), as the editor decided at start. A
// character is a byte of Latin-1; in UTF-8 a valid sequence with the marks
// that join it (wcwidth 0), or a tab, a control byte, or one byte that is no
// valid UTF-8. These are the only places that know how wide a character is
// and where the next and the previous one start; everything else asks them.
int char_width_other(const Line* lp, int32_t offset, int64_t col);
int32_t char_next_other(const Line* lp, int32_t offset);
// Printable ASCII that no mark follows is one byte and one column in either
// character set; it is taken here, inline, since loops over long lines ask
// once per character.
inline bool char_plain_ascii(const Line* lp, int32_t offset) {
  const uint8_t b = lp->get(offset);
  return b >= 0x20 && b < 0x7F && (offset + 1 >= lp->used || lp->get(offset + 1) < 0x80);
}
inline int char_width(const Line* lp, int32_t offset, int64_t col) {
  return char_plain_ascii(lp, offset) ? 1 : char_width_other(lp, offset, col);
}
inline int32_t char_next(const Line* lp, int32_t offset) {
  return offset < lp->used && char_plain_ascii(lp, offset) ? offset + 1 : char_next_other(lp, offset);
}
int32_t char_prev(const Line* lp, int32_t offset);
// The i-th cell of the character at `offset` (at display column `col`):
// blanks for a tab, "^X" for a control character, "\xE2" for a byte that
// is no UTF-8, "\u200B" for a character not shown as itself (these in the
// control colour), else the character itself in `colour` (its second cell
// covered when it is wide).
Cell char_cell(const Line* lp, int32_t offset, int i, int64_t col, int colour);
// Lays the line out as a row shows it: the cells from column `skip` on, at
// most `limit` of them, written to `out`; the bytes [selFrom, selTo) in the
// selection colour. A wide character cut by either edge shows as blanks.
// Returns how many cells were written.
int line_cells(const Line* lp, int colour, int64_t skip, Cell* out, int limit, int32_t selFrom = 0,
               int32_t selTo = 0);
// Display column of `offset` in `lp` (clamped to the line's length).
int64_t display_column(const Line* lp, int32_t offset);
// The start of the character that holds `offset`, or its end when
// `forward`; `offset` itself when a character starts there.
int32_t char_align(const Line* lp, int32_t offset, bool forward);

// The same for a text that is no buffer line (prompts, messages, names).
size_t text_next(std::string_view s, size_t at);
size_t text_prev(std::string_view s, size_t at);
int text_width(std::string_view s, size_t at, int64_t col);
// Columns the whole text takes (tabs counted from column 0).
int64_t text_columns(std::string_view s);
// The cells of `s` after skipping `skip` columns, at most `limit` of them
// (a wide character that does not fit whole becomes a blank).
void text_cells(std::string_view s, int colour, int64_t skip, int limit, std::vector<Cell>& out);

// Whether text is UTF-8 (else Latin-1).
bool text_utf8();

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
void put_cell(const Cell& c);
void put_cells(std::span<const Cell> cells);
void erase_to_eol();
void erase_rows(int first, int last);
void flush();

}  // namespace quern
