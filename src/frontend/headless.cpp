// Headless front end.
#include "frontend/headless.h"

#include "frontend/input_queue.h"

namespace quern {

HeadlessFrontEnd::HeadlessFrontEnd(int rows, int cols) : rows_(rows), cols_(cols) { resize(rows, cols); }

void HeadlessFrontEnd::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  cells.assign(static_cast<size_t>(rows), std::vector<Cell>(static_cast<size_t>(cols), Cell(' ', COLOR_TEXT)));
  grid.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), ' '));
  colors.assign(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), COLOR_TEXT));
}

void HeadlessFrontEnd::fill(char c) {
  for (int r = 0; r < rows_; ++r) {
    for (Cell& cell : cells[static_cast<size_t>(r)]) cell = Cell(c, cell.colour);
    row_changed(r);
  }
}

void HeadlessFrontEnd::row_changed(int row) {
  const std::vector<Cell>& line = cells[static_cast<size_t>(row)];
  std::string& text = grid[static_cast<size_t>(row)];
  text.clear();
  for (size_t c = 0; c < line.size(); ++c) {
    text += line[c].view();
    colors[static_cast<size_t>(row)][c] = line[c].colour;
  }
}

bool HeadlessFrontEnd::wait_input(int timeout_ms) {
  if (input_pending()) return true;
  if (onIdle) onIdle();
  if (input_pending()) return true;
  if (timeout_ms != 0) starved = true;
  return false;
}

void HeadlessFrontEnd::draw_cells(int row, int col, std::span<const Cell> run) {
  ++drawCalls;
  if (row < 0 || row >= rows_ || run.empty()) return;
  std::vector<Cell>& line = cells[static_cast<size_t>(row)];
  auto at = [&](int c) -> Cell& { return line[static_cast<size_t>(c)]; };
  // A wide character whose right half is overwritten loses its left half too.
  if (col > 0 && col < cols_ && at(col).is_covered()) at(col - 1) = Cell(' ', at(col - 1).colour);
  int c = col;
  for (const Cell& cell : run) {
    if (c >= 0 && c < cols_) at(c) = cell;
    ++c;
  }
  // ... and one whose left half is overwritten loses its right half.
  if (c >= 0 && c < cols_ && at(c).is_covered()) at(c) = Cell(' ', at(c).colour);
  row_changed(row);
}

void HeadlessFrontEnd::erase_to_eol(int row, int col, int color) {
  if (row < 0 || row >= rows_) return;
  std::vector<Cell>& line = cells[static_cast<size_t>(row)];
  col = col < 0 ? 0 : col;
  if (col > 0 && col < cols_ && line[static_cast<size_t>(col)].is_covered())
    line[static_cast<size_t>(col - 1)] = Cell(' ', line[static_cast<size_t>(col - 1)].colour);
  for (int c = col; c < cols_; ++c) line[static_cast<size_t>(c)] = Cell(' ', color);
  row_changed(row);
}

void HeadlessFrontEnd::place_caret(int row, int col) {
  caretRow = row;
  caretCol = col;
}

int HeadlessFrontEnd::message_box(std::string_view text, std::string_view title, MessageBoxKind kind) {
  boxes.emplace_back(text);
  if (boxAnswers.empty()) return kind == MessageBoxKind::Ok ? MB_OK : MB_YES;
  int a = boxAnswers.front();
  boxAnswers.erase(boxAnswers.begin());
  return a;
}

}  // namespace quern
