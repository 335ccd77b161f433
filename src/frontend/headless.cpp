// Headless front end.
#include "frontend/headless.h"

#include <algorithm>

#include "frontend/input_queue.h"

namespace quern {

// Keeps the screen in memory and replaces the user with scripted answers. A row whose cells are
// all one byte long lives in `grid` and `colors` alone; any other row also has its cells in
// `wide_`. Drawing and erasing patch a plain row in place, and otherwise take a copy from cells(),
// change it and hand it to store(), which chooses the form anew. Boxes, popups and file requests
// are recorded first, then answered from the front of their script, with a fixed answer once it is
// empty.
HeadlessFrontEnd::HeadlessFrontEnd(int rows, int cols) : rows_(rows), cols_(cols) { resize(rows, cols); }

// Blanks the whole screen. The three vectors need one entry per row and `colors` one per column,
// because drawing checks only against `rows_` and `cols_` before it indexes them.
void HeadlessFrontEnd::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  grid.assign(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), ' '));
  colors.assign(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), COLOR_TEXT));
  wide_.assign(static_cast<size_t>(rows), {});
}

void HeadlessFrontEnd::fill(char c) {
  for (int r = 0; r < rows_; ++r) {
    grid[static_cast<size_t>(r)].assign(static_cast<size_t>(cols_), c);
    // Without this cells() would still return the row's old wide cells. The colours stay as they
    // were.
    wide_[static_cast<size_t>(r)].clear();
  }
}

std::vector<Cell> HeadlessFrontEnd::cells(int row) const {
  if (row < 0 || row >= rows_) return {};
  const std::vector<Cell>& wide = wide_[static_cast<size_t>(row)];
  if (!wide.empty()) return wide;
  std::vector<Cell> line;
  for (int c = 0; c < cols_; ++c)
    line.emplace_back(grid[static_cast<size_t>(row)][static_cast<size_t>(c)],
                      colors[static_cast<size_t>(row)][static_cast<size_t>(c)]);
  return line;
}

// `line` needs one cell per column. A two-byte character makes an 80-column row 81 bytes long, so
// byte offsets no longer match columns and the cells must be kept. A row turns plain again once
// its last such cell is gone.
void HeadlessFrontEnd::store(int row, std::vector<Cell> line) {
  std::string& text = grid[static_cast<size_t>(row)];
  text.clear();
  bool simple = true;
  for (size_t c = 0; c < line.size(); ++c) {
    text += line[c].view();
    colors[static_cast<size_t>(row)][c] = line[c].colour;
    simple = simple && line[c].len == 1;
  }
  wide_[static_cast<size_t>(row)] = simple ? std::vector<Cell>() : std::move(line);
}

// `printer` overrides everything, then a scripted refusal. A job without a layout, or whose layout
// returns false, counts as stopped and is not recorded.
PrintResult HeadlessFrontEnd::print(const PrintJob& job) {
  if (printer) return printer(job);
  if (printAnswer != PrintResult::Printed) return printAnswer;
  PrintedJob done{job.title, job.defaultPrinter, job.displayFont, {}};
  if (!job.layout || !job.layout(printPage, done.pages)) return PrintResult::Stopped;
  printed.push_back(std::move(done));
  return PrintResult::Printed;
}

bool HeadlessFrontEnd::wait_input(int timeout_ms) {
  if (input_pending()) return true;
  if (onIdle) onIdle();
  if (input_pending()) return true;
  // A poll with a timeout of 0 may come back empty without counting as starved.
  if (timeout_ms != 0) starved = true;
  return false;
}

void HeadlessFrontEnd::draw_cells(int row, int col, std::span<const Cell> run) {
  ++drawCalls;
  if (row < 0 || row >= rows_ || run.empty()) return;
  const bool narrow = std::all_of(run.begin(), run.end(), [](const Cell& c) { return c.len == 1; });
  // A negative column takes the slower path, which skips the cells left of column 0.
  if (wide_[static_cast<size_t>(row)].empty() && narrow && col >= 0) {
    // One byte per cell before and after: the row's text is patched in place.
    std::string& text = grid[static_cast<size_t>(row)];
    std::vector<int>& colour = colors[static_cast<size_t>(row)];
    for (size_t i = 0; i < run.size() && col + static_cast<int>(i) < cols_; ++i) {
      text[static_cast<size_t>(col) + i] = run[i].text[0];
      colour[static_cast<size_t>(col) + i] = run[i].colour;
    }
    return;
  }
  std::vector<Cell> line = cells(row);
  // Checks no bounds, so each use tests the column first.
  auto at = [&](int c) -> Cell& { return line[static_cast<size_t>(c)]; };
  // A wide character whose right half is overwritten loses its left half too.
  if (col > 0 && col < cols_ && at(col).is_covered()) at(col - 1) = Cell(' ', at(col - 1).colour);
  // Counts clipped cells too, so it ends just past the run: three cells from column 5 leave 8, and
  // cell 8 is then tested for a lost left half.
  int c = col;
  for (const Cell& cell : run) {
    if (c >= 0 && c < cols_) at(c) = cell;
    ++c;
  }
  // ... and one whose left half is overwritten loses its right half.
  if (c >= 0 && c < cols_ && at(c).is_covered()) at(c) = Cell(' ', at(c).colour);
  store(row, std::move(line));
}

void HeadlessFrontEnd::erase_to_eol(int row, int col, int color) {
  if (row < 0 || row >= rows_) return;
  col = col < 0 ? 0 : col;
  if (wide_[static_cast<size_t>(row)].empty()) {
    for (int c = col; c < cols_; ++c) {
      grid[static_cast<size_t>(row)][static_cast<size_t>(c)] = ' ';
      colors[static_cast<size_t>(row)][static_cast<size_t>(c)] = color;
    }
    return;
  }
  std::vector<Cell> line = cells(row);
  // Has to look before the loop below blanks the cell at `col`.
  if (col > 0 && col < cols_ && line[static_cast<size_t>(col)].is_covered())
    line[static_cast<size_t>(col - 1)] = Cell(' ', line[static_cast<size_t>(col - 1)].colour);
  for (int c = col; c < cols_; ++c) line[static_cast<size_t>(c)] = Cell(' ', color);
  store(row, std::move(line));
}

void HeadlessFrontEnd::place_caret(int row, int col) {
  caretRow = row;
  caretCol = col;
}

int HeadlessFrontEnd::message_box(std::string_view text, std::string_view title, MessageBoxKind kind) {
  boxes.emplace_back(text);
  // Scripted answers are taken in order whatever the kind of box.
  if (boxAnswers.empty()) return kind == MessageBoxKind::Ok ? MB_OK : MB_YES;
  int a = boxAnswers.front();
  boxAnswers.erase(boxAnswers.begin());
  return a;
}

bool HeadlessFrontEnd::clipboard_set(std::string_view text) {
  if (clipboardBroken) return false;
  clipboard.assign(text);
  clipboardHasText = true;
  return true;
}

bool HeadlessFrontEnd::clipboard_get(std::string& text) {
  // The flag tells a copied empty text, which succeeds, from a clipboard that holds none.
  if (clipboardBroken || !clipboardHasText) return false;
  text = clipboard;
  return true;
}

int HeadlessFrontEnd::popup_menu(const std::vector<std::string>& items, bool rightButton) {
  popups.push_back(items);
  if (popupChoices.empty()) return -1;
  const int choice = popupChoices.front();
  popupChoices.erase(popupChoices.begin());
  return choice;
}

void HeadlessFrontEnd::menu_bar_show(int style, const std::vector<MenuView>& menus) {
  menuStyle = style;
  menuBar = menus;
  ++menuBuilds;
}

bool HeadlessFrontEnd::choose_file(const FileDialogRequest& request, std::string& path) {
  fileRequests.push_back(request);
  if (fileChoices.empty()) return false;
  path = fileChoices.front();
  fileChoices.erase(fileChoices.begin());
  // An empty choice is used up and cancels, leaving `path` empty; with no choices left `path` is
  // untouched.
  return !path.empty();
}

void HeadlessFrontEnd::toolbar_show(bool shown, const std::vector<ToolbarButtonView>& buttons) {
  toolbarShown = shown;
  toolbarButtons = shown ? buttons : std::vector<ToolbarButtonView>();
}

bool HeadlessFrontEnd::argument_dialog_open(const ArgumentDialogRequest& request) {
  // Without dialogs nothing is recorded and the caller sees the failure.
  if (!dialogs) return false;
  argumentRequests.push_back(request);
  argumentOpen = true;
  return true;
}

bool HeadlessFrontEnd::function_list_open(const std::vector<std::string>& names) {
  if (!dialogs) return false;
  functionList = names;
  ++functionListOpens;
  return true;
}

bool HeadlessFrontEnd::toolbar_customize_open(const ToolbarCustomView& view) {
  if (!dialogs) return false;
  customView = view;
  customizeOpen = true;
  return true;
}

}  // namespace quern
