// The terminal shows the stored colours where it has the colours for them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/tmux_session.h"
#include "files/file_support.h"

namespace quern {
namespace {

TEST(TerminalColourE2E, StoredColoursWhereTheTerminalHasThem) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* env;
    bool storedColours;  // black text on a white window, as stored by default
    bool direct;         // as 24-bit colours (the direct entries come with ncurses-term)
  } cases[] = {
      {"", true, false},                         // xterm-256color: the nearest of 256
      {"COLORTERM=truecolor ", true, true},      // true colour
      {"TERM=xterm COLORTERM= ", false, false},  // eight colours: the fixed pairs
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    const std::string file = dir / "c.txt";
    test::put_file(file, "coloured text\n");
    test::TmuxSession s(std::string(c.env) + QUERN_WQRN + " -nw " + file, 60, 12);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.wait_for("coloured text")) << s.screen();
    const std::string shown = s.screen_attributes();
    const bool black = shown.find("38;5;16m") != std::string::npos || shown.find("38;5;16;") != std::string::npos ||
                       shown.find("38;2;0;0;8m") != std::string::npos;
    const bool white = shown.find("48;5;231") != std::string::npos || shown.find("48;2;255;255;255") != std::string::npos;
    EXPECT_EQ(black && white, c.storedColours) << c.env << "\n" << shown;
    EXPECT_EQ(shown.find("48;2;255;255;255") != std::string::npos, c.direct) << c.env << "\n" << shown;
    if (!c.storedColours) EXPECT_EQ(shown.find("38;5;"), std::string::npos) << c.env << "\n" << shown;
  }
}

}  // namespace
}  // namespace quern
