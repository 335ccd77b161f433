// Headless front end.
#include "frontend/headless.h"

#include "frontend/input_queue.h"

namespace quern {

HeadlessFrontEnd::HeadlessFrontEnd(int rows, int cols) : rows_(rows), cols_(cols) { resize(rows, cols); }

void HeadlessFrontEnd::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  grid.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), ' '));
  colors.assign(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), COLOR_TEXT));
}

bool HeadlessFrontEnd::wait_input(int timeout_ms) {
  if (input_pending()) return true;
  if (onIdle) onIdle();
  if (input_pending()) return true;
  if (timeout_ms != 0) starved = true;
  return false;
}

void HeadlessFrontEnd::draw_text(int row, int col, std::string_view text, int color) {
  ++drawCalls;
  if (row < 0 || row >= rows_) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c < 0 || c >= cols_) continue;
    grid[static_cast<size_t>(row)][static_cast<size_t>(c)] = text[i];
    colors[static_cast<size_t>(row)][static_cast<size_t>(c)] = color;
  }
}

void HeadlessFrontEnd::erase_to_eol(int row, int col, int color) {
  if (row < 0 || row >= rows_) return;
  for (int c = col < 0 ? 0 : col; c < cols_; ++c) {
    grid[static_cast<size_t>(row)][static_cast<size_t>(c)] = ' ';
    colors[static_cast<size_t>(row)][static_cast<size_t>(c)] = color;
  }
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
