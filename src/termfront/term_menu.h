// A menu in a box of text cells, for a terminal: the arrow keys (or C-n and
// C-p) move the highlight, a letter moves it to the next item starting with
// that letter, Enter chooses, C-g or ESC cancels. Plain code: the tests
// drive it with key codes and read the cells back.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "frontend/frontend.h"

namespace quern {

class TextMenu {
 public:
  static constexpr int KEEP = -2;    // the menu stays up
  static constexpr int CANCEL = -1;  // gone, nothing chosen

  // `items` as the front end gets them: "" is a separator line.
  explicit TextMenu(std::vector<std::string> items);

  // Takes one key: KEEP, CANCEL, or the index of the item chosen.
  int feed(int key);
  int selected() const { return selected_; }

  // The box for a screen of `rows` x `cols`, placed below and right of the
  // cell (`row`, `col`) where it fits, else moved up and left. Long menus
  // show a part that follows the highlight.
  void place(int rows, int cols, int row, int col);
  int top() const { return top_; }
  int left() const { return left_; }
  // Its rows of cells, frame included, from top() down.
  std::vector<std::vector<Cell>> cells() const;

 private:
  void step(int by);
  void page(int by);
  void follow();

  std::vector<std::string> items_;
  int selected_ = -1;
  int first_ = 0;     // the first item shown
  int shown_ = 0;     // how many items the box shows
  int labelWidth_ = 0;  // the widest label
  int width_ = 0;     // the label width inside the frame
  int top_ = 0;
  int left_ = 0;
};

// The menu bar as text: a row of titles at the top of the screen and the
// items of the open menu in a box below its title. Left and Right (or C-b
// and C-f) open the neighbouring menu; the rest is the box's. Submenus are
// laid out flat after a separator, their items named "Title > item".
class TextMenuBar {
 public:
  static constexpr int KEEP = TextMenu::KEEP;
  static constexpr int CANCEL = TextMenu::CANCEL;

  explicit TextMenuBar(const std::vector<MenuView>& menus);

  // Takes one key: KEEP, CANCEL, or the identifier of the item chosen.
  int feed(int key);
  int current() const { return current_; }
  // The title row for a screen `cols` wide, the open title highlighted.
  std::vector<Cell> title_row(int cols) const;
  // The column where the open title starts.
  int title_column() const;
  TextMenu& menu() { return *menu_; }
  const TextMenu& menu() const { return *menu_; }

 private:
  void open(int index);

  std::vector<std::string> titles_;
  std::vector<std::vector<std::string>> labels_;
  std::vector<std::vector<int>> ids_;
  int current_ = 0;
  std::optional<TextMenu> menu_;
};

}  // namespace quern
