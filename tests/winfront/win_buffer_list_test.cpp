// The buffer list dialog: opened by win-list-buffers, kept current after
// commands, and its Goto and Delete buttons served between commands.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "core/buffer.h"
#include "files/file_support.h"
#include "startup/profile.h"
#include "winfront/win_buffer_list.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

std::vector<std::string> entries(BufferListDialog& d) {
  std::vector<std::string> out;
  for (int i = 0; i < d.list()->count(); ++i) out.push_back(d.list()->item(i)->text().toStdString());
  return out;
}

QPushButton* button(BufferListDialog& d, const char* text) {
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

void select(BufferListDialog& d, const std::string& text) {
  for (int i = 0; i < d.list()->count(); ++i)
    if (d.list()->item(i)->text().toStdString() == text) {
      d.list()->setCurrentRow(i);
      d.list()->item(i)->setSelected(true);
    }
}

// The loop waits for the first key of the next command: pressed buttons are
// served, and the pass they queue runs.
void wait_for_command(test::WinEditor& w) {
  w.editor().dispatch.keySeqCount = 0;
  w.fe().wait_input(10);
  w.run();
}

bool said(test::WinEditor& w, const std::string& message) {
  for (const std::string& m : w.editor().echo.messages)
    if (m == message) return true;
  return false;
}

TEST(WinBufferList, OpensFollowsAndSwitches) {
  test::WinEditor w;
  w.editor().text.startupFinished = true;
  w.type("\x1bxswitch-to-buffer\rnotes\r");
  w.type("hello");
  w.type("\x1bxswitch-to-buffer\rplan\r");
  w.type("\x1bxwin-list-buffers\r");
  BufferListDialog* d = w.fe().buffer_list_dialog();
  ASSERT_NE(d, nullptr);
  // Newest first, as the buffer list keeps them; the current one selected.
  EXPECT_EQ(entries(*d), (std::vector<std::string>{"   plan", "*  notes", "   *scratch*"}));
  EXPECT_EQ(d->list()->currentRow(), 0);
  EXPECT_NE(w.editor().echo.messages.back().find("win-list-buffers-on-top"), std::string::npos);

  // A switch from the keyboard refills it.
  w.type("\x1bxswitch-to-buffer\rnotes\r");
  EXPECT_EQ(d->list()->currentRow(), 1);

  // Goto: the buffer shows in another window and becomes current.
  select(*d, "   plan");
  button(*d, "&Goto")->click();
  wait_for_command(w);
  EXPECT_EQ(w.editor().text.curbp->name, "plan");
  EXPECT_EQ(d->list()->currentRow(), 0);

  // Delete of an unchanged buffer kills it; the list follows.
  select(*d, "   *scratch*");
  button(*d, "&Delete")->click();
  wait_for_command(w);
  EXPECT_EQ(entries(*d), (std::vector<std::string>{"   plan", "*  notes"})) << w.editor().echo.messages.back();

  // No entry selected: a clear error, nothing happens.
  d->list()->clearSelection();
  button(*d, "&Goto")->click();
  wait_for_command(w);
  EXPECT_TRUE(said(w, "Dialogbox Error."));
  EXPECT_EQ(w.editor().text.curbp->name, "plan");

  // Cancel closes it; win-list-buffers opens it again.
  button(*d, "&Cancel")->click();
  EXPECT_EQ(w.fe().buffer_list_dialog(), nullptr);
  w.type("\x1bxwin-list-buffers\r");
  EXPECT_NE(w.fe().buffer_list_dialog(), nullptr);
}

TEST(WinBufferList, AButtonForABufferKilledMeanwhileDoesNothing) {
  test::WinEditor w;
  w.editor().text.startupFinished = true;
  w.type("\x1bxswitch-to-buffer\rgone\r");
  w.type("\x1bxwin-list-buffers\r");
  BufferListDialog* d = w.fe().buffer_list_dialog();
  ASSERT_NE(d, nullptr);
  select(*d, "   gone");
  button(*d, "&Goto")->click();  // pressed; served once the loop waits again
  w.type("\x1bxswitch-to-buffer\r*scratch*\r");
  w.type("\x1bxkill-buffer\rgone\r");
  ASSERT_EQ(buffer_find("gone", false), nullptr);
  wait_for_command(w);
  EXPECT_EQ(w.editor().text.curbp->name, "*scratch*");
  EXPECT_TRUE(said(w, "Dialogbox Error."));
}

// Closes the message box a call is about to show ("Settings Saved.").
void close_box_soon() {
  QTimer::singleShot(50, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
}

// Saved settings keep the open dialog's rectangle, and the next start opens
// it there again; a closed dialog saves none.
TEST(WinBufferList, SettingsKeepItsPlaceAndReopenIt) {
  test::ScratchDir home;
  {
    test::WinEditor w;
    w.editor().startup.homeDir = home.dir();
    w.type("\x1bxwin-list-buffers\r");
    BufferListDialog* d = w.fe().buffer_list_dialog();
    ASSERT_NE(d, nullptr);
    d->move(40, 70);
    test::WinEditor::pump();
    const QRect at = d->frameGeometry();
    close_box_soon();
    ASSERT_EQ(save_settings(), TRUE);
    EXPECT_EQ(w.editor().window.listTop, static_cast<uint32_t>(at.left()) | (static_cast<uint32_t>(at.top()) << 16));
    EXPECT_NE(w.editor().window.listBottom >> 16, 0u);
  }
  test::WinEditor w;
  w.editor().startup.homeDir = home.dir();
  load_settings();
  w.run();
  BufferListDialog* d = w.fe().buffer_list_dialog();
  ASSERT_NE(d, nullptr) << "the dialog should open again";
  EXPECT_EQ(d->frameGeometry().topLeft(), QPoint(40, 70));

  // Closed, it leaves no rectangle behind.
  w.fe().buffer_list_dialog_close();
  close_box_soon();
  ASSERT_EQ(save_settings(), TRUE);
  EXPECT_EQ(w.editor().window.listBottom, 0u);
}

}  // namespace
}  // namespace quern
