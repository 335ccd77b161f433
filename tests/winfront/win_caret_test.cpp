// The caret while the editor waits and works, the title of the minimised
// window, and the click that gives the window the focus.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>

#include "display/window_commands.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

QPoint cell(test::WinEditor& w, int row, int col) {
  const int cw = w.grid().cell_width(), lh = w.grid().line_height();
  return QPoint(col * cw + cw / 2, row * lh + lh / 2);
}

TEST(WinCaret, ShownOnlyWhileWaitingForAKey) {
  test::WinEditor w;
  w.clear_queue();
  bool whileWaiting = false;
  QTimer::singleShot(0, [&] {
    whileWaiting = w.grid().caret_shown();
    queue_key('x');
  });
  w.fe().wait_input(2000);
  EXPECT_TRUE(whileWaiting);
  EXPECT_FALSE(w.grid().caret_shown());  // the command runs without it

  // A long operation pumps the window: no caret then.
  bool whileBusy = true;
  QTimer::singleShot(0, [&] { whileBusy = w.grid().caret_shown(); });
  w.fe().wait_input(0);
  EXPECT_FALSE(whileBusy);
}

TEST(WinCaret, HiddenWhileTheScrollBarIsHandled) {
  test::WinEditor w;
  w.editor().text.startupFinished = true;
  for (int i = 0; i < 80; ++i) queue_text("line\r");
  w.run();
  w.clear_queue();
  bool afterAction = true;
  QTimer::singleShot(0, [&] {
    w.fe().window().vbar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    afterAction = w.grid().caret_shown();
  });
  w.fe().wait_input(2000);
  EXPECT_FALSE(afterAction);
  EXPECT_FALSE(w.queued().empty());  // the scrolling command is queued
}

TEST(WinCaret, TheCaretCellIsInvertedOnlyWhenShown) {
  test::WinEditor w;
  w.grid().setFocus();
  w.grid().activateWindow();
  test::WinEditor::pump();
  if (!w.grid().hasFocus()) GTEST_SKIP() << "the offscreen window got no focus";
  w.fe().place_caret(0, 0);
  w.grid().set_caret_shown(false);
  w.grid().flush();
  const QImage hidden = w.grid().grab().toImage();
  w.grid().set_caret_shown(true);
  w.grid().flush();
  const QImage shown = w.grid().grab().toImage();
  const QPoint inside(w.grid().cell_width() / 2, w.grid().line_height() / 2);
  EXPECT_NE(hidden.pixel(inside), shown.pixel(inside));
}

TEST(WinTitle, MinimisedTheTitleIsTheBufferName) {
  test::WinEditor w;
  w.fe().minimize_window(false);
  test::WinEditor::pump();
  update_title();
  EXPECT_EQ(w.fe().window().windowTitle().toStdString(), w.editor().text.curbp->name);
  w.fe().minimize_window(true);
  test::WinEditor::pump();
  update_title();
  EXPECT_TRUE(w.fe().window().windowTitle().startsWith("Quern"));
  // A title text of the user's own wins even then.
  w.type("\x1bxset-window-title\rmy notes\r");
  w.fe().minimize_window(false);
  update_title();
  EXPECT_EQ(w.fe().window().windowTitle(), " my notes ");
  w.fe().minimize_window(true);
}

// The click that activates the window moves the point only with
// set-focus-click on; otherwise it only wakes the editor.
TEST(WinFocusClick, TheActivatingClickActsOnlyWhenAsked) {
  struct Case {
    bool focusClick;
    int64_t expectedOffset;
  };
  for (const Case c : {Case{false, 0}, Case{true, 5}}) {
    test::WinEditor w;
    w.type("hello world\r\x1b<");
    w.editor().window.focusClick = c.focusClick;
    w.editor().mouse.doubleClickSelectsWord = true;
    QFocusEvent activated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&w.grid(), &activated);
    QTest::mouseClick(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 0, 5));
    EXPECT_FALSE(w.queued().empty()) << "the editor is woken";
    w.run();
    EXPECT_EQ(w.editor().text.curwp->dotOffset, c.expectedOffset) << c.focusClick;
    // The next click always acts. After a swallowed click it is a first
    // click even when it comes quickly enough to be taken for the second of
    // a double click (which selects the word).
    const QPoint at = cell(w, 0, 8);
    QMouseEvent press(QEvent::MouseButtonDblClick, at, w.grid().mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w.grid(), &press);
    QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::NoModifier, at);
    w.run();
    EXPECT_EQ(w.editor().text.curwp->dotOffset, c.focusClick ? 11 : 8) << c.focusClick;
  }
}

}  // namespace
}  // namespace quern
