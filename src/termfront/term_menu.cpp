// The text menu of the terminal front end.
#include "termfront/term_menu.h"

#include <algorithm>
#include <cctype>

#include "display/display.h"
#include "dispatch/keys.h"

namespace quern {

// Until place() is called shown_ is 0, so follow() does nothing yet. The step(1) moves selected_
// from -1 to the first item that is no separator; with none to find it stays -1, and feed() then
// answers every key with CANCEL.
TextMenu::TextMenu(std::vector<std::string> items) : items_(std::move(items)) {
  for (const std::string& item : items_) {
    std::vector<Cell> cells;
    text_cells(item, COLOR_TEXT, 0, 1000, cells);
    labelWidth_ = std::max(labelWidth_, static_cast<int>(cells.size()));
  }
  width_ = labelWidth_;
  step(1);
}

// Tries at most n positions, wrapping at both ends and passing over separators. From -1 it enters
// at the first or last item, depending on the direction.
void TextMenu::step(int by) {
  const int n = static_cast<int>(items_.size());
  int at = selected_;
  for (int i = 0; i < n; ++i) {
    // Adding n before the second % keeps a backward step out of the negatives: with 3 items, from
    // 0 by -1, -1 % 3 is -1, then 2.
    at = at < 0 ? (by > 0 ? 0 : n - 1) : ((at + by) % n + n) % n;
    if (!items_[static_cast<size_t>(at)].empty()) {
      selected_ = at;
      break;
    }
  }
  follow();
}

void TextMenu::page(int by) {
  const int n = static_cast<int>(items_.size());
  // One less than the box height, so a row of the old view stays visible. Separators passed on the
  // way don't count as moves.
  for (int moves = std::max(1, shown_ - 1); moves > 0; --moves) {
    int at = selected_ + by;
    while (at >= 0 && at < n && items_[static_cast<size_t>(at)].empty()) at += by;
    if (at < 0 || at >= n) break;  // a page stops at the first or last item
    selected_ = at;
  }
  follow();
}

void TextMenu::follow() {
  // Scrolls by the least that brings the highlight into view: with 5 rows from item 0, selecting
  // item 7 makes first_ 3.
  if (shown_ <= 0) return;
  if (selected_ < first_) first_ = selected_;
  if (selected_ >= first_ + shown_) first_ = selected_ - shown_ + 1;
}

int TextMenu::feed(int key) {
  const int n = static_cast<int>(items_.size());
  if (selected_ < 0) return CANCEL;
  switch (key) {
    case KEY_DOWN: case CTRL('N'): step(1); return KEEP;
    case KEY_UP: case CTRL('P'): step(-1); return KEEP;
    // Clearing the highlight makes step() enter from the end its direction implies.
    case KEY_HOME: selected_ = -1; step(1); return KEEP;
    case KEY_END: selected_ = -1; step(-1); return KEEP;
    case KEY_PGDN: page(1); return KEEP;
    case KEY_PGUP: page(-1); return KEEP;
    case '\r': case '\n': return selected_;
    case CTRL('G'): case KEY_ESC: return CANCEL;
    default: break;
  }
  if (key > ' ' && key < 0x7F) {
    // The next item after the highlight that starts with the letter.
    const int c = std::tolower(key);
    // Ends at i == n, the highlight itself, so a sole match keeps its place.
    for (int i = 1; i <= n; ++i) {
      const int at = (selected_ + i) % n;
      const std::string& item = items_[static_cast<size_t>(at)];
      if (!item.empty() && std::tolower(static_cast<unsigned char>(item[0])) == c) {
        selected_ = at;
        follow();
        return KEEP;
      }
    }
  }
  return KEEP;
}

void TextMenu::place(int rows, int cols, int row, int col) {
  const int n = static_cast<int>(items_.size());
  // The echo row stays free, and the frame takes two rows and four columns.
  shown_ = std::clamp(n, 1, std::max(1, rows - 3));
  width_ = std::clamp(labelWidth_, 1, std::max(1, cols - 4));
  const int height = shown_ + 2, wide = width_ + 4;
  // The box's last row stays above the echo row: on 24 rows a 5-item box is 7 high, so top_ is at
  // most 16 and a title on row 20 pushes it up.
  top_ = std::clamp(row + 1, 0, std::max(0, rows - 1 - height));
  left_ = std::clamp(col, 0, std::max(0, cols - wide));
  follow();
}

std::vector<std::vector<Cell>> TextMenu::cells() const {
  std::vector<std::vector<Cell>> out;
  const int wide = width_ + 4;
  auto rule = [&] {
    std::vector<Cell> line(static_cast<size_t>(wide), Cell('-', COLOR_MODE));
    line.front() = line.back() = Cell('+', COLOR_MODE);
    return line;
  };
  out.push_back(rule());
  for (int i = first_; i < first_ + shown_ && i < static_cast<int>(items_.size()); ++i) {
    const std::string& item = items_[static_cast<size_t>(i)];
    if (item.empty()) {
      out.push_back(rule());
      continue;
    }
    const int colour = i == selected_ ? COLOR_SELECT : COLOR_TEXT;
    std::vector<Cell> line{Cell('|', COLOR_MODE), Cell(' ', colour)};
    // The text begins after the bar and one space; the padding that follows shares its colour, so
    // the highlight reaches from bar to bar.
    text_cells(item, colour, 0, width_, line);
    while (static_cast<int>(line.size()) < wide - 1) line.emplace_back(' ', colour);
    line.emplace_back('|', COLOR_MODE);
    out.push_back(std::move(line));
  }
  out.push_back(rule());
  return out;
}

namespace {

// A label without its mnemonic marks; "&&" is one '&'.
std::string plain(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '&' that ends the text has nothing to mark and is kept: "A && &B" gives "A & B".
    if (text[i] == '&' && i + 1 < text.size()) {
      if (text[i + 1] != '&') continue;
      ++i;
    }
    out += text[i];
  }
  return out;
}

// The prefix is added as it stands, so it must already have been through plain().
std::string label_of(const MenuItemView& item, const std::string& prefix) {
  std::string label = prefix + plain(item.text);
  if (item.checkable) label += item.checked ? " [x]" : " [ ]";
  return label;
}

}  // namespace

TextMenuBar::TextMenuBar(const std::vector<MenuView>& menus) {
  for (const MenuView& m : menus) {
    titles_.push_back(plain(m.title));
    std::vector<std::string> labels;
    std::vector<int> ids;
    // Labels and ids grow together, so the index TextMenu::feed() returns finds its id. The 0
    // given to separators is never returned, since the highlight skips empty labels.
    auto add = [&](std::string label, int id) {
      labels.push_back(std::move(label));
      ids.push_back(id);
    };
    for (const MenuItemView& item : m.items) {
      if (item.separator) {
        add("", 0);
      } else if (!item.items.empty()) {
        // No separator is added at the top of the menu or straight after another one.
        if (!labels.empty() && !labels.back().empty()) add("", 0);
        for (const MenuItemView& sub : item.items)
          sub.separator ? add("", 0) : add(label_of(sub, plain(item.text) + " > "), sub.id);
      } else {
        add(label_of(item, ""), item.id);
      }
    }
    labels_.push_back(std::move(labels));
    ids_.push_back(std::move(ids));
  }
  open(0);
}

// Wraps around at both ends. The new box has its highlight back on the first item and no size or
// position, so place() must be called again before it is drawn.
void TextMenuBar::open(int index) {
  const int n = static_cast<int>(titles_.size());
  current_ = n > 0 ? (index % n + n) % n : 0;
  menu_.emplace(n > 0 ? labels_[static_cast<size_t>(current_)] : std::vector<std::string>{});
}

int TextMenuBar::feed(int key) {
  if (titles_.empty()) return CANCEL;
  switch (key) {
    case KEY_LEFT: case CTRL('B'): open(current_ - 1); return KEEP;
    case KEY_RIGHT: case CTRL('F'): open(current_ + 1); return KEEP;
    default: break;
  }
  const int chosen = menu_->feed(key);
  // KEEP and CANCEL are negative and pass through unchanged; item identifiers must differ from
  // both for the caller to tell them apart.
  if (chosen < 0) return chosen;
  return ids_[static_cast<size_t>(current_)][static_cast<size_t>(chosen)];
}

int TextMenuBar::title_column() const {
  int col = 0;
  // The 2 counts the spaces title_row() puts around each title: after "File" the next one starts
  // at 4 + 2 = 6.
  for (int i = 0; i < current_; ++i) col += static_cast<int>(titles_[static_cast<size_t>(i)].size()) + 2;
  return col;
}

std::vector<Cell> TextMenuBar::title_row(int cols) const {
  std::vector<Cell> row;
  for (size_t i = 0; i < titles_.size(); ++i) {
    const int colour = static_cast<int>(i) == current_ ? COLOR_SELECT : COLOR_MODE;
    row.emplace_back(' ', colour);
    text_cells(titles_[i], colour, 0, 1000, row);
    row.emplace_back(' ', colour);
  }
  while (static_cast<int>(row.size()) < cols) row.emplace_back(' ', COLOR_MODE);
  // Titles beyond the right edge are cut off. A negative width counts as 0, as the cast would
  // otherwise turn it into a huge size.
  if (static_cast<int>(row.size()) > cols) row.resize(static_cast<size_t>(std::max(cols, 0)));
  return row;
}

}  // namespace quern
