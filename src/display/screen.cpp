// The virtual and physical screens: opening and resizing the grid, building a
// row from a line, drawing a row against what is on the glass, the selection
// highlight of a row, and the device layer that talks to the front end.
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "display/screen.h"

namespace quern {
namespace {

DisplayState& dsp() { return ed().display; }

ScreenRow blank_row(int cols) {
  ScreenRow row;
  row.cells.assign(static_cast<size_t>(cols), Cell(' ', COLOR_TEXT));
  return row;
}

// The grid the front end offers, cut to the limits, with a message when cut.
void grid_size(int& rows, int& cols) {
  if (screen_wanted_size(rows, cols))
    ed().fe().message_box("Internal limit: max rows/cols reached.", "Quern Message", MessageBoxKind::Ok);
}

void allocate(int rows, int cols) {
  DisplayState& ds = dsp();
  ds.rows = rows;
  ds.cols = cols;
  size_t n = static_cast<size_t>(std::max(rows - 1, 0));
  ds.vscreen.assign(n, blank_row(cols));
  ds.pscreen.assign(n, blank_row(cols));
  ds.blankRow = blank_row(cols);
  ds.run.clear();
  ds.garbaged = true;
}

}  // namespace

bool screen_wanted_size(int& rows, int& cols) {
  rows = ed().fe().rows();
  cols = ed().fe().cols();
  // A front end that shows nothing (a minimised window) still gets a grid.
  if (rows < 1 || cols < 1) {
    rows = 25;
    cols = 80;
  }
  if (rows <= MAX_SCREEN_ROWS && cols <= MAX_SCREEN_COLS) return false;
  rows = std::min(rows, MAX_SCREEN_ROWS);
  cols = std::min(cols, MAX_SCREEN_COLS);
  return true;
}

void screen_open() {
  int rows = 0;
  int cols = 0;
  grid_size(rows, cols);
  allocate(rows, cols);
}

void screen_close() {
  flush();
  ed().fe().flush();
  DisplayState& ds = dsp();
  ds.vscreen.clear();
  ds.pscreen.clear();
  ds.rows = ds.cols = 0;
}

bool screen_resize() {
  if (!screen_ready()) return false;
  int rows = 0;
  int cols = 0;
  grid_size(rows, cols);
  allocate(rows, cols);
  return true;
}

void set_screen_garbaged() { dsp().garbaged = true; }

bool screen_ready() { return dsp().cols > 0; }
int screen_text_rows() { return static_cast<int>(dsp().vscreen.size()); }

int line_colour(const Line* lp) {
  return dsp().showTouched && lp && (lp->flags & LINE_TOUCHED) ? COLOR_TOUCHED : COLOR_TEXT;
}

void build_line_row(int r, const EditorWindow* wp, Line* lp) {
  DisplayState& ds = dsp();
  if (r < 0 || r >= screen_text_rows()) return;
  ScreenRow& row = ds.vscreen[static_cast<size_t>(r)];
  row.line = lp;
  row.built.clear();
  row.leftColumn = wp->leftColumn;
  row.colour = line_colour(lp);
  row.flags = ROW_CHANGED | ROW_BUILT;
  if (ds.garbaged || (wp->flags & WF_HSCROLL)) row.flags |= ROW_WHOLE;

  // Cells left of the left column are skipped; cells past the right edge are
  // dropped, so a long line is cut without a mark.
  const int cols = ds.cols;
  int out = lp ? line_cells(lp, row.colour, wp->leftColumn, row.cells.data(), cols) : 0;
  std::fill(row.cells.begin() + out, row.cells.end(), Cell(' ', row.colour));
}

void recolour_row(ScreenRow& row, int colour) {
  row.colour = colour;
  for (Cell& c : row.cells)
    if (c.colour != COLOR_CONTROL) c.colour = static_cast<uint8_t>(colour);
}

namespace {

// The first cell where two rows differ (their length when they agree).
// Blocks of cells are compared whole first: most of a row seldom changes.
size_t first_difference(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  const size_t n = std::min(a.size(), b.size());
  constexpr size_t BLOCK = 8;
  size_t i = 0;
  while (i + BLOCK <= n && std::memcmp(&a[i], &b[i], BLOCK * sizeof(Cell)) == 0) i += BLOCK;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Draws a row whose line is (or was) part of the shown selection: the span
// inside the selection in the highlight colour, the rest as usual.
void highlight_row(int r, const ScreenRow& old) {
  DisplayState& ds = dsp();
  TextState& t = ed().text;
  ScreenRow& row = ds.vscreen[static_cast<size_t>(r)];
  Line* lp = row.line;
  if ((row.flags & ROW_WHOLE) || row.cells.size() != old.cells.size() ||
      first_difference(row.cells, old.cells) != row.cells.size())
    lp->flags |= LINE_REPAINT;

  const int base = line_colour(lp);
  const bool current = row.flags & ROW_CURRENT;
  int32_t from = 0;
  int32_t to = 0;  // the highlighted bytes, none when from == to
  if (selection_active() && (lp->flags & LINE_SELECTED) && current) {
    if (old.colour == COLOR_SELECT && !(lp->flags & LINE_REPAINT)) {
      row.colour = COLOR_SELECT;
      return;
    }
    from = lp == t.regionFirst ? std::min(ds.selFirstOffset, lp->used) : 0;
    to = lp == t.regionLast ? std::min(ds.selLastOffset, lp->used) : lp->used;
  }

  move_cursor(r, 0);
  const int cols = ds.cols;
  std::vector<Cell>& cells = ds.scratch;
  cells.resize(static_cast<size_t>(cols));
  const int out = line_cells(lp, base, row.leftColumn, cells.data(), cols, from, to);
  for (int i = 0; i < out; ++i) put_cell(cells[static_cast<size_t>(i)]);
  set_colour(base);
  if (out < cols) {
    move_cursor(r, out);
    erase_to_eol();
  }
  flush();
  if (current) lp->flags &= static_cast<uint8_t>(~LINE_REPAINT);
  row.colour = (lp->flags & LINE_SELECTED) ? COLOR_SELECT : base;
}

}  // namespace

void draw_row(int r, const ScreenRow& old) {
  DisplayState& ds = dsp();
  ScreenRow& row = ds.vscreen[static_cast<size_t>(r)];
  if (row.line && (row.line->flags & (LINE_SELECTED | LINE_REPAINT))) {
    highlight_row(r, old);
    return;
  }
  // A highlighted old row never matches, so the row is drawn from column 0.
  int oldColour = old.colour == COLOR_SELECT ? -1 : old.colour;
  size_t start = 0;
  if (!(row.flags & ROW_WHOLE) && row.colour == oldColour) {
    start = first_difference(row.cells, old.cells);
    // One column back: the cell before a change is drawn again too, and a
    // wide character is drawn whole.
    if (start > 0) --start;
    while (start > 0 && start < row.cells.size() && row.cells[start].is_covered()) --start;
  }
  move_cursor(r, static_cast<int>(start));
  set_colour(row.colour);
  if (start < row.cells.size()) put_cells(std::span<const Cell>(row.cells).subspan(start));
}

void copy_row(int r) {
  DisplayState& ds = dsp();
  ScreenRow& row = ds.vscreen[static_cast<size_t>(r)];
  row.flags &= static_cast<uint8_t>(~ROW_CHANGED);
  ds.pscreen[static_cast<size_t>(r)] = row;
}

// ---- device layer

void move_cursor(int row, int col) {
  DisplayState& ds = dsp();
  ds.cursorRow = row;
  ds.cursorCol = col;
}

void set_colour(int colour) { dsp().colour = colour; }

void put_cell(const Cell& c) {
  DisplayState& ds = dsp();
  bool adjacent = ds.runRow == ds.cursorRow && ds.runCol + static_cast<int>(ds.run.size()) == ds.cursorCol;
  if (!ds.run.empty() && (ds.run.size() >= static_cast<size_t>(MAX_SCREEN_COLS) || !adjacent)) flush();
  if (ds.run.empty()) {
    ds.runRow = ds.cursorRow;
    ds.runCol = ds.cursorCol;
    ds.runColour = ds.colour;
  }
  ds.run.push_back(c);
  if (++ds.cursorCol >= ds.cols) {
    ds.cursorCol = 0;
    ++ds.cursorRow;
  }
}

void flush() {
  DisplayState& ds = dsp();
  if (ds.run.empty()) return;
  ed().fe().draw_cells(ds.runRow, ds.runCol, ds.run);
  ds.run.clear();
}

void put_cells(std::span<const Cell> cells) {
  flush();
  DisplayState& ds = dsp();
  if (!cells.empty()) ed().fe().draw_cells(ds.cursorRow, ds.cursorCol, cells);
}

void erase_to_eol() {
  flush();
  DisplayState& ds = dsp();
  ed().fe().erase_to_eol(ds.cursorRow, ds.cursorCol, COLOR_TEXT);
}

void erase_rows(int first, int last) {
  flush();
  for (int r = first; r <= last; ++r) ed().fe().erase_to_eol(r, 0, COLOR_TEXT);
}

}  // namespace quern
