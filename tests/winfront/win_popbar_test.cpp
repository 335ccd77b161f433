// The popup menu as a QMenu at the pointer and the toolbar strip above the
// grid, in a real window on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include "frontend/popup_menu.h"
#include "frontend/toolbar.h"
#include "startup/eval.h"
#include "winfront/win_support.h"
#include "winfront/win_toolbar.h"

namespace quern {
namespace {

// Opens popup menus and presses toolbar buttons with Qt's test events, then checks the items
// shown, the dot and the layout. What the popup and the toolbar hold is set up by evaluating Lisp
// lines. An open popup waits for an answer, so a MenuWatch is armed before the press that opens
// it; its timer notes the items and answers by keyboard. Clicks on the grid are carried out by
// run, while toolbar presses need serve, which lets the front end hand them over between commands.
QPoint cell(test::WinEditor& w, int row, int col) {
  const int cw = w.grid().cell_width(), lh = w.grid().line_height();
  return QPoint(col * cw + cw / 2, row * lh + lh / 2);
}

int dot_offset(test::WinEditor& w) { return w.editor().text.curwp->dotOffset; }

// When the menu is up: its item texts, and a choice made by the keyboard
// (the item's index; -1 closes it with Escape).
struct MenuWatch {
  std::vector<std::string> items;
  bool shown = false;
  void choose_soon(int index) {
    // The lambda holds this object's address, so the watch must live until the timer has fired. It
    // is armed ahead of the click because the menu may not return control until it is closed.
    QTimer::singleShot(50, [this, index] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // With no popup up, shown stays false, and the caller's check on it fails instead of the
      // items being read from nowhere.
      if (!menu) return;
      shown = true;
      const QList<QAction*> actions = menu->actions();
      // Separators are noted as empty strings and keep their place, so an index counts them: in
      // next-line, separator, end-of-line the last is 2.
      for (QAction* a : actions) items.push_back(a->isSeparator() ? "" : a->text().toStdString());
      if (index < 0) {
        QTest::keyClick(menu, Qt::Key_Escape);
        return;
      }
      // The index is not checked against the list, so callers must pass the position of a real
      // item.
      menu->setActiveAction(actions[index]);
      QTest::keyClick(menu, Qt::Key_Return);
    });
  }
};

TEST(WinPopup, TheRightButtonOpensTheMenuAndAChoiceRunsItsCommand) {
  test::WinEditor w;
  w.type("first line");
  w.type("\x01");  // C-a
  // Removes the default items first, so the list compared below holds just the three entries added
  // here.
  eval_line("(clear-popup)");
  eval_line("(add-to-popup 'next-line)");
  eval_line("(add-separator-to-popup)");
  eval_line("(add-to-popup 'end-of-line)");
  MenuWatch watch;
  watch.choose_soon(2);
  QTest::mouseClick(&w.grid(), Qt::RightButton, Qt::NoModifier, cell(w, 0, 3));
  w.run();
  ASSERT_TRUE(watch.shown);
  EXPECT_EQ(watch.items, (std::vector<std::string>{"next-line", "", "end-of-line"}));
  EXPECT_EQ(dot_offset(w), 10) << "end-of-line ran; the click itself did not move the dot";
  // The release went to the menu: no button is held afterwards.
  EXPECT_FALSE(w.grid().left_held());
}

TEST(WinPopup, EscapeClosesTheMenuAndALeftClickStillMovesTheDot) {
  test::WinEditor w;
  w.type("first line");
  MenuWatch watch;
  watch.choose_soon(-1);
  QTest::mouseClick(&w.grid(), Qt::RightButton, Qt::NoModifier, cell(w, 0, 3));
  w.run();
  ASSERT_TRUE(watch.shown);
  EXPECT_EQ(watch.items.size(), 6u) << "the default menu";
  // Typing left the dot at 10, the end of "first line". It is still there, so neither the right
  // click at column 3 nor Escape moved it.
  EXPECT_EQ(dot_offset(w), 10);
  QTest::mouseClick(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 0, 3));
  w.run();
  // The same cell under the left button does move the dot, so the closed menu has not left the
  // grid ignoring clicks.
  EXPECT_EQ(dot_offset(w), 3);
}

TEST(WinPopup, OnTheLeftButtonTheLeftClickOpensIt) {
  test::WinEditor w;
  w.type("first line");
  eval_line("(set-popup-button l)");
  MenuWatch watch;
  watch.choose_soon(-1);
  QTest::mouseClick(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 0, 3));
  w.run();
  EXPECT_TRUE(watch.shown);
  // The left click now opens the menu instead of placing the dot, which would otherwise have gone
  // to 3.
  EXPECT_EQ(dot_offset(w), 10);
}

void serve(test::WinEditor& w) { w.serve(); }

TEST(WinToolbar, ShowingItKeepsTheGridSizeAndPutsTheGridBelowIt) {
  test::WinEditor w(20, 60);
  const int rows = w.grid().rows(), cols = w.grid().cols();
  const int height = w.fe().window().height();
  ToolbarStrip* strip = w.fe().window().toolbar();
  EXPECT_TRUE(strip->isHidden());
  eval_line("(show-toolbar)");
  test::WinEditor::pump();
  EXPECT_FALSE(strip->isHidden());
  EXPECT_EQ(strip->height(), 26);
  EXPECT_EQ(w.grid().y(), 26);
  EXPECT_EQ(w.grid().rows(), rows);
  EXPECT_EQ(w.grid().cols(), cols);
  // The window grows by the strip's 26 pixels, so the grid moves down without losing a row.
  EXPECT_EQ(w.fe().window().height(), height + 26);
  // The whole catalogue, as far as the strip is wide: the others are not drawn.
  EXPECT_EQ(strip->buttons().size(), 42u);
  // A button that does not fit has a null rectangle. It still counts in buttons(), whose 42
  // entries run from index 0 to 41.
  EXPECT_FALSE(strip->button_rect(0).isNull());
  EXPECT_TRUE(strip->button_rect(41).isNull()) << "60 columns are too narrow for the last button";
  eval_line("(hide-toolbar)");
  test::WinEditor::pump();
  EXPECT_TRUE(strip->isHidden());
  EXPECT_EQ(w.grid().y(), 0);
  EXPECT_EQ(w.grid().rows(), rows);
  EXPECT_EQ(w.fe().window().height(), height);
}

TEST(WinToolbar, AMaximisedWindowGivesTheGridsRowsToTheStrip) {
  test::WinEditor w(20, 60);
  w.fe().maximize_window();
  test::WinEditor::pump();
  if (!w.fe().window().isMaximized()) GTEST_SKIP() << "the platform does not maximise";
  const int height = w.fe().window().height();
  const int gridHeight = w.grid().height();
  eval_line("(show-toolbar)");
  test::WinEditor::pump();
  // A maximised window has no room to grow, so the 26 pixels come out of the grid instead.
  EXPECT_EQ(w.fe().window().height(), height);
  EXPECT_EQ(w.grid().height(), gridHeight - 26);
  // The editor is told, and lays its windows out for the smaller grid.
  EXPECT_TRUE(w.grid().resized);
}

TEST(WinToolbar, AClickOnAButtonRunsItsCommand) {
  test::WinEditor w;
  // The dot ends on the third line, so the first button's jump to the top can be seen.
  w.type("one\rtwo\rthree");
  eval_line("(clear-toolbar)");
  eval_line("(add-to-toolbar 'beginning-of-buffer)");
  eval_line("(add-to-toolbar 'end-of-buffer)");
  // Adding a button also brings the strip up: no show-toolbar is evaluated here.
  test::WinEditor::pump();
  ToolbarStrip* strip = w.fe().window().toolbar();
  ASSERT_FALSE(strip->isHidden());
  ASSERT_EQ(strip->buttons().size(), 2u);
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->button_rect(0).center());
  serve(w);
  EXPECT_EQ(w.editor().text.curwp->dotLine, w.editor().text.curbp->headerLine->next);
  // A press released outside its button sends nothing.
  QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, strip->button_rect(1).center());
  // Still inside the strip, but 5 pixels from its right edge, far from the two buttons at the
  // left.
  QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip->width() - 5, 13));
  serve(w);
  EXPECT_EQ(w.editor().text.curwp->dotLine, w.editor().text.curbp->headerLine->next);
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->button_rect(1).center());
  serve(w);
  // In the ring of lines, headerLine->prev is the last one. The button whose press was abandoned
  // works normally on a full click.
  EXPECT_EQ(w.editor().text.curwp->dotLine, w.editor().text.curbp->headerLine->prev);
  // The pictures are there to see.
  strip->grab().save(QString::fromStdString(test::build_dir() + "toolbar.png"));
}

TEST(WinToolbar, TheBufferButtonOpensTheBufferPopup) {
  test::WinEditor w;
  eval_line("(clear-toolbar)");
  eval_line("(add-to-toolbar 'switch-to-buffer)");
  // The "b" stands in a literal of its own because it is a hex digit and would otherwise join the
  // escape.
  w.type("\x18" "b" "notes\r");  // C-x b notes
  // Going back to *scratch* makes notes the other buffer, so choosing it is a visible switch.
  w.type("\x18" "b" "*scratch*\r");
  ToolbarStrip* strip = w.fe().window().toolbar();
  MenuWatch watch;
  watch.choose_soon(1);
  // A press without a release is enough here: this button opens its popup on the press.
  QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, strip->button_rect(0).center());
  serve(w);
  ASSERT_TRUE(watch.shown);
  EXPECT_EQ(watch.items, (std::vector<std::string>{"*scratch*", "notes"}));
  EXPECT_EQ(w.editor().text.curbp->name, "notes");
}

}  // namespace
}  // namespace quern
