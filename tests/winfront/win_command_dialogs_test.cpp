// The argument dialog, the function list and the toolbar customisation in a
// real window on Qt's offscreen platform: the button or menu item opens the
// dialog, and its buttons run what they stand for between commands.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "files/file_support.h"
#include "files/filename.h"
#include "frontend/menu_bar.h"
#include "frontend/toolbar.h"
#include "startup/eval.h"
#include "winfront/win_command_dialogs.h"
#include "winfront/win_support.h"
#include "winfront/win_toolbar.h"

namespace quern {
namespace {

// Closed dialogs go at once, as they do when the loop next waits.
void serve(test::WinEditor& w) {
  w.serve();
  // A closed dialog that is deleted through deleteLater lives on until Qt delivers its
  // DeferredDelete event, which the event loop normally does. The null receiver takes in the
  // objects of the whole thread, so the checks after serve() see the dialogs as they stand once
  // the loop has been round.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts from 1 at the line after the header, so a dot on the second line gives 2. The lines form
// a ring through the header: a dot on the header itself gives one more than the number of lines,
// and a dot line outside this buffer would never end the loop.
int64_t dot_line(test::WinEditor& w) {
  int64_t n = 1;
  const EditorWindow* wp = w.editor().text.curwp;
  for (const Line* lp = wp->buffer->headerLine->next; lp != wp->dotLine; lp = lp->next) ++n;
  return n;
}

TEST(WinArgumentDialog, TheGotoButtonAsksInADialogAndOkGoesThere) {
  test::WinEditor w;
  w.type("one\rtwo\rthree");
  // Emptying the toolbar first makes goto-line button 0, the one clicked below.
  eval_line("(clear-toolbar)");
  eval_line("(add-to-toolbar 'goto-line)");
  test::WinEditor::pump();
  ToolbarStrip* strip = w.fe().window().toolbar();
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->button_rect(0).center());
  serve(w);
  ArgumentDialog* dialog = w.fe().argument_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), "goto-line");
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal) << "the main window waits";
  EXPECT_EQ(dialog->directory(), nullptr);
  EXPECT_EQ(dialog->do_now(), nullptr);
  EXPECT_EQ(dialog->text()->maxLength(), 128);
  EXPECT_TRUE(w.queued().empty()) << "nothing asks in the echo line";
  QTest::keyClicks(dialog->text(), "2");
  dialog->ok()->click();
  serve(w);
  EXPECT_EQ(w.fe().argument_dialog(), nullptr) << "OK closes it";
  EXPECT_EQ(dot_line(w), 2);
}

TEST(WinArgumentDialog, TheExecuteMenuItemsGiveTheDirectoryAndDoNow) {
  test::ScratchDir d;
  test::WinEditor w;
  // Directory and last command are set before the menu item is chosen, because the dialog is
  // expected to open with both filled in.
  set_current_directory(d.dir());
  w.editor().jobs.lastShellCommand = "ls";
  w.fe().window().on_menu(MID_SHELL_COMMAND);
  serve(w);
  ArgumentDialog* dialog = w.fe().argument_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "shell-command");
  EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
  EXPECT_EQ(dialog->text()->text(), "ls");
  ASSERT_NE(dialog->directory(), nullptr);
  EXPECT_EQ(dialog->directory()->text().toStdString(), d.dir());
  ASSERT_NE(dialog->do_now(), nullptr);
  EXPECT_TRUE(dialog->do_now()->isDefault());
  // Help describes the command and keeps the dialog.
  dialog->help()->click();
  serve(w);
  // The same pointer means that Help left the dialog itself open, not that a new one took its
  // place.
  EXPECT_EQ(w.fe().argument_dialog(), dialog);
  EXPECT_EQ(w.editor().text.curbp->name, "*description*");
  // Another item replaces it; Cancel closes it.
  w.fe().window().on_menu(MID_APROPOS);
  serve(w);
  // The pointer is fetched again because the replaced dialog may have been deleted during serve().
  dialog = w.fe().argument_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "apropos");
  // QDialog treats Escape as a rejection, the same way out as Cancel.
  QTest::keyClick(dialog, Qt::Key_Escape);
  serve(w);
  EXPECT_EQ(w.fe().argument_dialog(), nullptr);
}

TEST(WinFunctionList, TheHelpItemOpensItAndADoubleClickDescribesTheName) {
  test::ScratchDir d;
  // One entry is enough for the description asked for below. The list does not come from this
  // file, as it shows 333 names.
  test::put_file(d / "quern.fun", "mail\n    Sends the buffer.\n");
  test::WinEditor w;
  w.editor().startup.programDir = d.dir();
  w.fe().window().on_menu(MID_FUNCTION_LIST);
  serve(w);
  FunctionListDialog* dialog = w.fe().function_list();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Quern Function List");
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->list()->count(), 333);
  EXPECT_EQ(dialog->list()->item(0)->text(), "abbrev-mode");
  // An exact match keeps out longer names that merely contain "mail".
  const QList<QListWidgetItem*> found = dialog->list()->findItems("mail", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  dialog->list()->setCurrentItem(found[0]);
  // Making the item current scrolls it into view, so its rectangle lies inside the visible part.
  // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
  // to the list.
  const QRect at = dialog->list()->visualItemRect(found[0]);
  QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
  QTest::mouseDClick(dialog->list()->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
  serve(w);
  EXPECT_EQ(w.editor().text.curbp->name, "*description*");
  EXPECT_EQ(w.fe().function_list(), dialog) << "it stays open";
  // Asked again, the one dialog comes to the top.
  w.fe().window().on_menu(MID_FUNCTION_LIST);
  serve(w);
  EXPECT_EQ(w.fe().function_list(), dialog);
}

TEST(WinToolbarCustomize, TheListsAndButtonsChangeTheToolbar) {
  test::WinEditor w;
  w.fe().window().on_menu(MID_CUSTOMIZE_TOOLBAR);
  serve(w);
  ToolbarCustomizeDialog* dialog = w.fe().toolbar_customize_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Quern Toolbar Customization");
  EXPECT_EQ(dialog->available()->count(), 42);
  EXPECT_EQ(dialog->in_toolbar()->count(), 0);
  dialog->available()->setCurrentRow(9);  // undo
  dialog->button(ToolbarCustomAction::Add)->click();
  serve(w);
  // This has to stop the test on failure, since item(0) is null in an empty list.
  ASSERT_EQ(dialog->in_toolbar()->count(), 1);
  EXPECT_EQ(dialog->in_toolbar()->item(0)->text(), "undo");
  EXPECT_EQ(dialog->available()->count(), 41);
  EXPECT_EQ(dialog->available()->currentRow(), 9) << "the selection stays where it was";
  ToolbarStrip* strip = w.fe().window().toolbar();
  EXPECT_FALSE(strip->isHidden());
  ASSERT_EQ(strip->buttons().size(), 1u);
  dialog->button(ToolbarCustomAction::Space)->click();
  // Both clicks are made before one serve(), and both must count, in order: undo, the space, then
  // the button that moved up into row 9, three entries in all.
  dialog->button(ToolbarCustomAction::Add)->click();  // row 9 again: the next one
  serve(w);
  EXPECT_EQ(dialog->in_toolbar()->count(), 3);
  EXPECT_EQ(dialog->in_toolbar()->item(1)->text(), "<space>");
  // Taking undo away puts the space first, where it is dropped too, so one click brings the list
  // from 3 entries down to 1.
  dialog->in_toolbar()->setCurrentRow(0);
  dialog->button(ToolbarCustomAction::Remove)->click();
  serve(w);
  // A gap before the first button is no gap.
  EXPECT_EQ(dialog->in_toolbar()->count(), 1);
  EXPECT_EQ(strip->buttons().size(), 1u);
  dialog->button(ToolbarCustomAction::Close)->click();
  serve(w);
  EXPECT_EQ(w.fe().toolbar_customize_dialog(), nullptr);
}

}  // namespace
}  // namespace quern
