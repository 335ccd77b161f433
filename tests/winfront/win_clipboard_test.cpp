// The window's clipboard is the desktop's (Qt's, here on the offscreen
// platform): copies land there, pastes come from there.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include "core/kill.h"
#include "dispatch/keys.h"
#include "frontend/popup_menu.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

QString desktop_text() { return QGuiApplication::clipboard()->text(); }

std::string buffer_text(test::WinEditor& w) {
  const Line* header = w.editor().text.curbp->headerLine;
  std::string out;
  for (const Line* lp = header->next; lp != header; lp = lp->next)
    out += std::string(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used)) + "\n";
  return out;
}

void run_named(test::WinEditor& w, const char* name) {
  queue_command(KEXTENDMENU, name);
  w.run();
}

TEST(WinClipboard, CopyCutAndPasteGoThroughTheDesktopClipboard) {
  test::WinEditor w;
  w.type("one\rtwo\rthree");
  w.type("\x1b<");           // M-<
  w.type(std::string(1, '\0') + "\x0e\x0e");  // C-SPC C-n C-n
  run_named(w, "copy-region-to-clipboard");
  EXPECT_EQ(desktop_text(), QString("one\ntwo\n"));
  EXPECT_EQ(w.editor().echo.messages.back(), "2 lines copied to Window's Clipboard.");
  run_named(w, "kill-region-to-clipboard");
  EXPECT_EQ(buffer_text(w), "three\n");
  EXPECT_EQ(kill_text(), "");

  // Text another program put there, with CR LF line ends.
  QGuiApplication::clipboard()->setText(QString("alpha\r\nbeta\r\n"));
  run_named(w, "yank-from-clipboard");
  EXPECT_EQ(buffer_text(w), "alpha\nbeta\nthree\n");

  QGuiApplication::clipboard()->clear();
  run_named(w, "yank-from-clipboard");
  EXPECT_EQ(w.editor().echo.messages.back(), "No text on clipboard: -1.");
}

TEST(WinClipboard, ADragCopiesToTheClipboardWhenSwitchedOn) {
  test::WinEditor w;
  w.type("zero\rfirst line\rsecond line");
  w.type("\x1b<");
  w.editor().edit.clipboardActive = true;
  QGuiApplication::clipboard()->setText("old");
  const int cw = w.grid().cell_width(), lh = w.grid().line_height();
  auto cell = [&](int row, int col) { return QPoint(col * cw + cw / 2, row * lh + lh / 2); };
  QTest::mousePress(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(1, 0));
  QTest::mouseMove(&w.grid(), cell(1, 5));
  QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(1, 5));
  w.run();
  EXPECT_EQ(desktop_text(), QString("first"));
  EXPECT_TRUE(selection_active());
  // With the popup menu off the right button, a right click pastes it where
  // it is made.
  popup_state().button = PopupButton::None;
  QTest::mouseClick(&w.grid(), Qt::RightButton, Qt::NoModifier, cell(2, 6));
  w.run();
  EXPECT_EQ(buffer_text(w), "zero\nfirst line\nsecondfirst line\n");
}

}  // namespace
}  // namespace quern
