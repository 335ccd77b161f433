// The terminal's text menu: keys move the highlight and choose, the box
// stays on the screen and follows the highlight through a long menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/keys.h"
#include "support/harness.h"
#include "frontend/menu_bar.h"
#include "termfront/term_menu.h"

namespace quern {
namespace {

// Labels are laid out as the editor shows text, so an editor is there.
const std::vector<std::string> kItems = {"undo", "kill-region-to-clipboard", "", "yank", "kill-current-buffer"};

// The text of a row of cells.
std::string text(const std::vector<Cell>& row) {
  std::string out;
  for (const Cell& c : row) out += c.view();
  return out;
}

TEST(TextMenu, KeysMoveTheHighlightAndChoose) {
  test::TestEditor t;
  struct Case {
    std::vector<int> keys;
    int result;    // of the last key
    int selected;
  } cases[] = {
      {{'\r'}, 0, 0},
      {{KEY_DOWN, KEY_DOWN}, TextMenu::KEEP, 3},        // over the separator
      {{CTRL('N'), CTRL('N'), '\r'}, 3, 3},
      {{KEY_UP}, TextMenu::KEEP, 4},                     // round to the last
      {{KEY_END, KEY_DOWN}, TextMenu::KEEP, 0},
      {{KEY_END, CTRL('P'), CTRL('P')}, TextMenu::KEEP, 1},
      {{KEY_END, KEY_HOME}, TextMenu::KEEP, 0},
      {{'k'}, TextMenu::KEEP, 1},                        // the next item with the letter
      {{'k', 'K'}, TextMenu::KEEP, 4},
      {{'k', 'k', 'k'}, TextMenu::KEEP, 1},
      {{'z'}, TextMenu::KEEP, 0},
      {{KEY_DOWN, CTRL('G')}, TextMenu::CANCEL, 1},
      {{KEY_ESC}, TextMenu::CANCEL, 0},
  };
  for (const auto& c : cases) {
    TextMenu menu(kItems);
    int result = TextMenu::KEEP;
    for (int k : c.keys) result = menu.feed(k);
    EXPECT_EQ(result, c.result) << c.keys.size() << " keys, first " << c.keys[0];
    EXPECT_EQ(menu.selected(), c.selected) << c.keys.size() << " keys, first " << c.keys[0];
  }
}

TEST(TextMenu, OnlySeparatorsOfferNothing) {
  test::TestEditor t;
  TextMenu menu({"", ""});
  EXPECT_EQ(menu.selected(), -1);
  EXPECT_EQ(menu.feed('\r'), TextMenu::CANCEL);
}

TEST(TextMenu, TheBoxFitsOnTheScreenAboveTheEchoRow) {
  test::TestEditor t;
  TextMenu menu(kItems);
  menu.feed(KEY_DOWN);
  // Below the caret when there is room.
  menu.place(25, 80, 3, 10);
  EXPECT_EQ(menu.top(), 4);
  EXPECT_EQ(menu.left(), 10);
  std::vector<std::vector<Cell>> box = menu.cells();
  ASSERT_EQ(box.size(), 7u);
  EXPECT_EQ(text(box[0]), "+--------------------------+");
  EXPECT_EQ(text(box[1]), "| undo                     |");
  EXPECT_EQ(text(box[3]), "+--------------------------+");
  EXPECT_EQ(box[2][2].colour, COLOR_SELECT);
  EXPECT_EQ(box[1][2].colour, COLOR_TEXT);
  // Near the bottom right it moves up and left; the echo row stays free.
  menu.place(10, 20, 8, 18);
  EXPECT_EQ(menu.top(), 2);
  EXPECT_EQ(menu.left(), 0);
  box = menu.cells();
  EXPECT_EQ(text(box[2]), "| kill-region-to-c |");
  EXPECT_LE(menu.top() + static_cast<int>(box.size()), 9);
  // Widened again, the labels are whole once more.
  menu.place(25, 80, 3, 10);
  box = menu.cells();
  EXPECT_EQ(text(box[2]), "| kill-region-to-clipboard |");
}

TEST(TextMenu, ALongMenuShowsThePartWithTheHighlight) {
  test::TestEditor t;
  std::vector<std::string> items;
  for (int i = 0; i < 30; ++i) items.push_back("item" + std::to_string(i));
  TextMenu menu(items);
  menu.place(10, 80, 0, 0);
  for (int i = 0; i < 10; ++i) menu.feed(KEY_DOWN);
  menu.place(10, 80, 0, 0);
  const std::vector<std::vector<Cell>> box = menu.cells();
  ASSERT_EQ(box.size(), 9u);
  EXPECT_EQ(text(box[7]), "| item10 |");
  EXPECT_EQ(text(box[1]), "| item4  |");
  EXPECT_EQ(menu.feed('\r'), 10);
}

TEST(TextMenu, PageKeysStopAtTheEnds) {
  test::TestEditor t;
  std::vector<std::string> items;
  for (int i = 0; i < 30; ++i) items.push_back("item" + std::to_string(i));
  TextMenu menu(items);
  menu.place(10, 80, 0, 0);  // seven items shown: a page moves six
  menu.feed(KEY_PGDN);
  EXPECT_EQ(menu.selected(), 6);
  menu.feed(KEY_END);
  for (int i = 0; i < 3; ++i) menu.feed(KEY_UP);
  ASSERT_EQ(menu.selected(), 26);
  menu.feed(KEY_PGDN);
  EXPECT_EQ(menu.selected(), 29);
  menu.feed(KEY_PGDN);
  EXPECT_EQ(menu.selected(), 29);
  menu.feed(KEY_HOME);
  for (int i = 0; i < 3; ++i) menu.feed(KEY_DOWN);
  ASSERT_EQ(menu.selected(), 3);
  menu.feed(KEY_PGUP);
  EXPECT_EQ(menu.selected(), 0);
  menu.feed(KEY_PGUP);
  EXPECT_EQ(menu.selected(), 0);
  // A page passes over separators and ends on an item.
  TextMenu short_menu(kItems);
  short_menu.feed(KEY_DOWN);
  short_menu.feed(KEY_PGDN);
  EXPECT_EQ(short_menu.selected(), 3);
}

// The labels of the open menu of a text menu bar, as its box shows them.
std::vector<std::string> box_labels(TextMenuBar& bar) {
  bar.menu().place(60, 100, 0, bar.title_column());
  std::vector<std::string> out;
  for (const std::vector<Cell>& row : bar.menu().cells()) out.push_back(text(row));
  return out;
}

TEST(TextMenuBar, TitlesAcrossTheTopAndTheOpenMenuBelowIts) {
  test::TestEditor t;
  TextMenuBar bar(menu_bar_view(MENU_STYLE_WINDOW));
  const std::vector<Cell> row = bar.title_row(80);
  EXPECT_EQ(text(row).substr(0, 30), " File  Edit  Window  Execute  ");
  EXPECT_EQ(row[1].colour, COLOR_SELECT);
  EXPECT_EQ(row[7].colour, COLOR_MODE);
  // Right opens Edit below its title; Left twice goes round to Help.
  EXPECT_EQ(bar.feed(KEY_RIGHT), TextMenuBar::KEEP);
  EXPECT_EQ(bar.title_column(), 6);
  EXPECT_EQ(bar.title_row(80)[7].colour, COLOR_SELECT);
  EXPECT_EQ(box_labels(bar)[1].substr(0, 8), "| undo  ");
  bar.feed(KEY_LEFT);
  bar.feed(KEY_LEFT);
  EXPECT_EQ(bar.current(), 6);
  // Enter chooses the highlighted item by its identifier.
  EXPECT_EQ(bar.feed('\r'), MID_APROPOS);
  EXPECT_EQ(bar.feed(CTRL('G')), TextMenuBar::CANCEL);
}

TEST(TextMenuBar, SubmenusAreLaidOutFlatWithTheirCheckMarks) {
  test::TestEditor t;
  t.editor().window.caretShape = 2;
  TextMenuBar bar(menu_bar_view(MENU_STYLE_WINDOW));
  for (int i = 0; i < 5; ++i) bar.feed(KEY_RIGHT);
  const std::vector<std::string> box = box_labels(bar);
  auto has = [&box](const std::string& label) {
    for (const std::string& row : box)
      if (row.find(label) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("| Font...  "));
  EXPECT_TRUE(has("| Cursor > Underbar Cursor [x]"));
  EXPECT_TRUE(has("| Cursor > Block Cursor [ ]"));
  EXPECT_TRUE(has("| Colors > Echo Text Color..."));
  // "S" goes to the first item starting with it: Save Settings.
  bar.feed('S');
  EXPECT_EQ(bar.feed('\r'), MID_SAVE_SETTINGS);
}

TEST(TextMenuBar, ARecentNameShowsItsAmpersandsOnce) {
  test::TestEditor t;
  add_recent_file("/r&d/a&&b");
  TextMenuBar bar(menu_bar_view(MENU_STYLE_WINDOW));
  const std::vector<std::string> box = box_labels(bar);
  bool found = false;
  for (const std::string& row : box) found = found || row.find("| /r&d/a&&b ") != std::string::npos;
  EXPECT_TRUE(found) << box[box.size() - 2];
}

}  // namespace
}  // namespace quern
