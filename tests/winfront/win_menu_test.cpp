// The menu bar of the window: its menus and their mnemonics, the window menu
// that switches it, and the grid beneath it.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolButton>

#include "dispatch/keys.h"
#include "frontend/input_queue.h"
#include "frontend/menu_bar.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

// Drives the window's menu bar and checks its titles, the room it takes and the editor state
// behind it. A test builds the bar in one of the styles and pumps Qt so that the new layout is
// delivered before anything is measured. A triggered menu item or a dialog button takes effect
// once the front end serves it between commands, so a serve, or a wait and a run, comes before the
// check. Calls to menu_command go straight to the command and need no serving.
void serve(test::WinEditor& w) { w.serve(); }

std::vector<std::string> bar_titles(test::WinEditor& w) {
  std::vector<std::string> out;
  // The text keeps its '&' marker, so the same menu reads "&File" in the window style and "File"
  // in the plain one.
  for (QAction* a : w.fe().window().menu_bar()->actions()) out.push_back(a->text().toStdString());
  return out;
}

// Alt+F on the grid: true when it opened a menu (closed again), false when
// it went to the editor as M-f.
bool alt_f_opens_a_menu(test::WinEditor& w) {
  // Emptied first, so that the comparison below sees just what Alt+F queued.
  w.clear_queue();
  bool opened = false;
  // Armed before the key press, so that it fires even if an open menu holds the event loop. The
  // 200 ms wait below outlasts its 100 ms, which keeps the captured local alive until the lambda
  // has run.
  QTimer::singleShot(100, [&opened] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      opened = true;
      menu->close();
    }
  });
  QTest::keyClick(&w.grid(), Qt::Key_F, Qt::AltModifier);
  QTest::qWait(200);
  // A popup that came up too late for the timer is closed here, or it would take the keys of the
  // next call.
  if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
  const std::vector<int> keys = w.queued();
  // M-f is a single queue entry, the letter with the meta bit set. EXPECT is used since gtest's
  // ASSERT macros need a function that returns void.
  if (!opened) EXPECT_EQ(keys, std::vector<int>{KEY_META | 'f'});
  w.clear_queue();
  return opened;
}

TEST(WinMenu, TheBarTakesItsRoomAboveTheGridWhichKeepsItsSize) {
  test::WinEditor w(20, 60);
  // The sizes before the bar is built are the baseline: the window must grow by the bar's height
  // while the grid keeps its rows and columns.
  const int rows = w.grid().rows(), cols = w.grid().cols();
  const int height = w.fe().window().height();
  build_menu(MENU_STYLE_WINDOW);
  test::WinEditor::pump();
  QMenuBar* bar = w.fe().window().menu_bar();
  ASSERT_FALSE(bar->isHidden());
  // The order matters beyond this test: others reach Edit as actions()[1] and Properties as
  // actions()[5].
  EXPECT_EQ(bar_titles(w), (std::vector<std::string>{"&File", "&Edit", "&Window", "E&xecute", "&Macros",
                                                     "&Properties", "&Help"}));
  const int barHeight = bar->height();
  EXPECT_GT(barHeight, 0);
  EXPECT_EQ(w.grid().y(), barHeight);
  EXPECT_EQ(w.grid().rows(), rows);
  EXPECT_EQ(w.grid().cols(), cols);
  EXPECT_EQ(w.fe().window().height(), height + barHeight);
  build_menu(MENU_STYLE_PLAIN);
  test::WinEditor::pump();
  EXPECT_EQ(bar_titles(w), (std::vector<std::string>{"File", "Edit", "Window", "Execute", "Macros", "Properties",
                                                     "Help"}));
  build_menu(MENU_STYLE_NONE);
  test::WinEditor::pump();
  // The pointer fetched for the first style is still good here: the bar is hidden, not deleted,
  // and its room is given back in full.
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(w.grid().y(), 0);
  EXPECT_EQ(w.fe().window().height(), height);
  w.fe().window().grab().save(QString::fromStdString(test::build_dir() + "menubar.png"));
}

TEST(WinMenu, AltAndAMnemonicOpenAMenuOnlyInTheWindowStyleWhileNoPromptReads) {
  test::WinEditor w;
  build_menu(MENU_STYLE_PLAIN);
  test::WinEditor::pump();
  EXPECT_FALSE(alt_f_opens_a_menu(w)) << "the plain style keeps Alt+F as M-f";
  build_menu(MENU_STYLE_WINDOW);
  test::WinEditor::pump();
  EXPECT_TRUE(alt_f_opens_a_menu(w));
  // No prompt is really open. The bar still has the window style, so this flag alone turns Alt+F
  // back into M-f.
  w.editor().dispatch.promptActive = true;
  EXPECT_FALSE(alt_f_opens_a_menu(w)) << "a prompt takes Alt+F as M-f";
  w.editor().dispatch.promptActive = false;
}

TEST(WinMenu, ChoosingTheCheckedWindowMenuRemovesTheBar) {
  test::WinEditor w;
  build_menu(MENU_STYLE_WINDOW);
  test::WinEditor::pump();
  QMenu* windowMenu = w.fe().window().window_menu();
  // Item 0 is the window style and item 1 the plain style; the checks and choices below go by
  // these positions.
  ASSERT_EQ(windowMenu->actions().size(), 3);
  QAction* windowStyle = windowMenu->actions()[0];
  EXPECT_EQ(windowStyle->text().toStdString(), "Window Men&u");
  EXPECT_TRUE(windowStyle->isChecked());
  EXPECT_FALSE(windowMenu->actions()[1]->isChecked());
  // The item is already checked, so choosing it switches from MENU_STYLE_WINDOW to
  // MENU_STYLE_NONE. The unchecked plain item chosen later sets its own style instead.
  windowStyle->trigger();
  serve(w);
  EXPECT_EQ(w.editor().window.menuBar, MENU_STYLE_NONE);
  EXPECT_TRUE(w.fe().window().menu_bar()->isHidden());
  // The window menu is still at hand, in the corner between the scroll bars.
  EXPECT_FALSE(w.fe().window().corner()->isHidden());
  // The plain style, chosen from there, brings a bar back.
  w.fe().window().window_menu()->actions()[1]->trigger();
  serve(w);
  EXPECT_EQ(w.editor().window.menuBar, MENU_STYLE_PLAIN);
  EXPECT_FALSE(w.fe().window().menu_bar()->isHidden());
}

TEST(WinMenu, ARebuiltBarLeavesNoOldMenusBehind) {
  test::WinEditor w;
  build_menu(MENU_STYLE_WINDOW);
  test::WinEditor::pump();
  QMenuBar* bar = w.fe().window().menu_bar();
  // findChildren searches the whole tree below the bar, so it counts submenus as well as menus
  // that the bar still owns but no longer shows.
  const qsizetype menus = bar->findChildren<QMenu*>().size();
  ASSERT_GT(menus, 7);
  // Were the old menus kept, two rebuilds would triple the count: 8 menus, say, would become 24.
  rebuild_menu();
  rebuild_menu();
  test::WinEditor::pump();
  EXPECT_EQ(bar->findChildren<QMenu*>().size(), menus);
}

TEST(WinMenu, AChoiceMadeBeforeTheWaitIsServedWithoutWaiting) {
  test::WinEditor w;
  // Typing leaves the dot on the second line, so its move to the first line shows that the command
  // ran.
  w.type("one\rtwo");
  build_menu(MENU_STYLE_WINDOW);
  test::WinEditor::pump();
  // These two settings are what serve makes before it waits. They are made by hand because serve
  // would do its own waiting, and the wait is what is measured here.
  w.editor().text.startupFinished = true;
  w.editor().dispatch.keySeqCount = 0;
  QMenu* edit = w.fe().window().menu_bar()->actions()[1]->menu();
  ASSERT_NE(edit, nullptr);
  QAction* markAll = nullptr;
  for (QAction* a : edit->actions())
    if (a->text() == "mark-whole-buffer") markAll = a;
  ASSERT_NE(markAll, nullptr);
  markAll->trigger();
  // Only a wait that sits on the choice lets this key in first.
  bool waited = false;
  // A local timer, not a singleShot: it dies with the test, before the flag it captures, so it
  // cannot fire into a later test.
  QTimer key;
  key.setSingleShot(true);
  QObject::connect(&key, &QTimer::timeout, [&waited] {
    waited = true;
    queue_key('x');
  });
  // The key comes after 500 ms and the wait may last 10000 ms. A wait that overlooks the pending
  // choice therefore sets the flag long before it times out.
  key.start(500);
  w.fe().wait_input(10000);
  EXPECT_FALSE(waited);
  w.run();
  // The lines form a ring through headerLine, so headerLine->next is the first line of the buffer.
  EXPECT_EQ(w.editor().text.curwp->dotLine, w.editor().text.curbp->headerLine->next);
}

TEST(WinMenu, AnItemRunsItsCommandAndCheckMarksFollow) {
  test::WinEditor w;
  w.type("one\rtwo");
  build_menu(MENU_STYLE_WINDOW);
  test::WinEditor::pump();
  QMenuBar* bar = w.fe().window().menu_bar();
  QMenu* edit = bar->actions()[1]->menu();
  ASSERT_NE(edit, nullptr);
  QAction* markAll = nullptr;
  for (QAction* a : edit->actions())
    if (a->text() == "mark-whole-buffer") markAll = a;
  ASSERT_NE(markAll, nullptr);
  markAll->trigger();
  serve(w);
  EXPECT_EQ(w.editor().text.curwp->dotLine, w.editor().text.curbp->headerLine->next);
  // Hiding the vertical scroll bar from the menu hides it, and its item
  // comes unchecked in the bar made anew.
  ASSERT_FALSE(w.fe().window().vbar()->isHidden());
  const int cols = w.grid().cols();
  menu_command(MID_VSCROLL);
  test::WinEditor::pump();
  EXPECT_TRUE(w.fe().window().vbar()->isHidden());
  // The room freed by the scroll bar is not turned into more columns.
  EXPECT_EQ(w.grid().cols(), cols);
  // Fetched afresh, because the menus were made anew when the setting changed and older action
  // pointers may be gone.
  QMenu* properties = w.fe().window().menu_bar()->actions()[5]->menu();
  QAction* vertical = nullptr;
  for (QAction* a : properties->actions())
    if (a->text() == "&Vertical Scrollbar") vertical = a;
  ASSERT_NE(vertical, nullptr);
  EXPECT_TRUE(vertical->isCheckable());
  EXPECT_FALSE(vertical->isChecked());
  // Blinking Cursor switches the blinking caret on and off.
  EXPECT_FALSE(w.grid().caret_blinks());
  menu_command(MID_CARET);
  EXPECT_TRUE(w.grid().caret_blinks());
  menu_command(MID_CARET);
  EXPECT_FALSE(w.grid().caret_blinks());
}

}  // namespace
}  // namespace quern

#include "winfront/win_find.h"
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace quern {
namespace {

TEST(WinMenu, TheFindDialogFindsAndReplacesBetweenCommands) {
  test::WinEditor w;
  w.type("one two one");
  // The dot goes back to offset 0, so the first search meets the first "one".
  w.type("\x01");  // C-a
  w.editor().search.allBuffers = false;
  EXPECT_EQ(menu_command(MID_REPLACE), TRUE);
  FindDialog* dialog = w.fe().find_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // A modal dialog would block the editor; this one stays open while commands run between its
  // clicks.
  EXPECT_FALSE(dialog->isModal());
  dialog->find_edit()->setText("one");
  dialog->replace_edit()->setText("1");
  dialog->find_next()->click();
  serve(w);
  // The dot lands behind the match: "one" covers offsets 0 to 3.
  EXPECT_EQ(w.editor().text.curwp->dotOffset, 3);
  dialog->replace_button()->click();
  serve(w);
  // One click replaces the match and finds the next: in "1 two one" the second "one" covers 6 to
  // 9, hence the dot at 9. The two trailing blanks show that the shortened line left no old
  // characters on the screen.
  EXPECT_EQ(w.grid().row_text(0).substr(0, 11), "1 two one  ");
  EXPECT_EQ(w.editor().text.curwp->dotOffset, 9);
  dialog->replace_all()->click();
  serve(w);
  EXPECT_EQ(w.grid().row_text(0).substr(0, 9), "1 two 1  ");
}

}  // namespace
}  // namespace quern
