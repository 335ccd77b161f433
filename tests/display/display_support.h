// Helpers for the redisplay tests: reading the headless grid and finding
// which cells an update drew.
#pragma once
#include <string>

#include "display/display.h"
#include "support/harness.h"

namespace quern::test {

// A byte the editor never draws: cells still holding it after an update were not drawn.
constexpr char UNDRAWN = '\x01';

inline std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

inline Line* nth_line(Buffer* bp, int n) {
  Line* lp = bp->headerLine->next;
  while (--n > 0) lp = lp->next;
  return lp;
}

inline void put_dot(TestEditor& t, int line, int32_t offset) {
  t.window()->dotLine = nth_line(t.buffer(), line);
  t.window()->dotOffset = offset;
  t.window()->flags |= WF_MOVE;
}

// Redraws after text was loaded behind the display's back.
inline void show(TestEditor& t) {
  t.window()->flags |= WF_HARD;
  update();
}

inline void poison(TestEditor& t) { t.fe().fill(UNDRAWN); }

// The columns of `row` that were drawn since poison(), as a string of '#' and '.'.
inline std::string drawn(TestEditor& t, int row) {
  std::string out;
  for (const Cell& c : t.fe().cells(row))
    out += c.len == 1 && c.text[0] == UNDRAWN ? '.' : '#';
  return out;
}

// The text of a row that redisplay keeps (the cells' texts one after another).
inline std::string row_text(const ScreenRow& row) {
  std::string out;
  for (const Cell& c : row.cells) out += c.view();
  return out;
}

inline std::string drawn_span(int cols, int from, int to) {
  std::string out(static_cast<size_t>(cols), '.');
  for (int c = from; c < to; ++c) out[static_cast<size_t>(c)] = '#';
  return out;
}

inline std::string lines(int n, const char* prefix = "line ") {
  std::string s;
  for (int i = 1; i <= n; ++i) s += prefix + std::to_string(i) + "\n";
  return s;
}

}  // namespace quern::test
