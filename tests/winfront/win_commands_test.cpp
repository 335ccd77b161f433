// The commands on the desktop window, in the window and on a front end
// without one.
#include <gtest/gtest.h>

#include "display/window_commands.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

TEST(WinCommands, SetWindowSizeGivesTheGridAskedFor) {
  test::WinEditor w;
  // The hook hands a new window size on to the editor's screen, as the resize only reaches the
  // front end by itself.
  w.fe().on_resize = [] { screen_resize(); };
  w.type("\x1bxset-window-size\r30,100\r");
  test::WinEditor::pump();
  w.fe().wait_input(10);
  EXPECT_EQ(w.fe().rows(), 30);
  EXPECT_EQ(w.fe().cols(), 100);
  // Two rows are too few and "wide" is no pair of numbers. Both get the same message, and the 30
  // rows set before must survive them.
  w.type("\x1bxset-window-size\r2,100\r");
  EXPECT_EQ(w.editor().echo.messages.back(), "Bad values for window size, ignored");
  w.type("\x1bxset-window-size\rwide\r");
  EXPECT_EQ(w.editor().echo.messages.back(), "Bad values for window size, ignored");
  EXPECT_EQ(w.fe().rows(), 30);
}

TEST(WinCommands, KeypadSettingReachesTheKeys) {
  test::WinEditor w;
  w.type("\x1bxset-keypad\r1\r");
  EXPECT_EQ(w.editor().echo.messages.back(), "Numeric keypad is mapped");
  // This is the flag that the key translation tests set directly. Here it has to follow the
  // command both ways, on and off.
  EXPECT_TRUE(w.grid().keyOptions.keypadMapped);
  w.type("\x1bxset-keypad\r0\r");
  EXPECT_EQ(w.editor().echo.messages.back(), "Numeric keypad is unmapped");
  EXPECT_FALSE(w.grid().keyOptions.keypadMapped);
}

TEST(WinCommands, StoredColoursArePainted) {
  test::WinEditor w;
  w.editor().window.colours[UC_WINDOW] = 0x00FF00;  // green as 0x00BBGGRR
  // The colour was written straight into the editor's state, so the front end is told before the
  // grid is asked for it.
  w.fe().settings_changed();
  EXPECT_EQ(w.grid().colour(WC_WINDOW), QColor(0, 255, 0));
  w.editor().window.colours[UC_TEXT] = 0x0000FF;  // red
  w.fe().settings_changed();
  EXPECT_EQ(w.grid().colour(WC_TEXT), QColor(255, 0, 0));
}

TEST(WinCommands, TitleShowsTheSetTextOrTheProgram) {
  test::WinEditor w;
  update_title();
  EXPECT_TRUE(w.fe().window().windowTitle().startsWith("Quern")) << w.fe().window().windowTitle().toStdString();
  w.type("\x1bxset-window-title\rmy notes\r");
  EXPECT_EQ(w.fe().window().windowTitle(), " my notes ");
  // An empty answer takes the user's text away, and the next update falls back to the program's
  // title.
  w.type("\x1bxset-window-title\r\r");
  update_title();
  EXPECT_TRUE(w.fe().window().windowTitle().startsWith("Quern"));
}

}  // namespace
}  // namespace quern
