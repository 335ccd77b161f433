// The desktop-window commands on a front end without a window.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace quern {
namespace {

TEST(WindowCommandsHeadless, YieldRateOutOfRangeBecomes500WithABeep) {
  test::TestEditor t;
  // 20 is refused and replaced by 500, while 250 further down is stored as typed. The beep count
  // is read between the two commands, so the single beep belongs to the refused value.
  t.keys("M-x s e t - y i e l d - r a t e RET 2 0 RET");
  EXPECT_EQ(t.editor().text.yieldRate, 500);
  EXPECT_EQ(t.last_message(), "Yield rate set to 500 millsecs.");
  EXPECT_EQ(t.beeps(), 1);
  t.keys("M-x s e t - y i e l d - r a t e RET 2 5 0 RET");
  EXPECT_EQ(t.editor().text.yieldRate, 250);
}

TEST(WindowCommandsHeadless, ColourAndFontSayTheWindowIsNeeded) {
  test::TestEditor t;
  for (const char* cmd : {"set-font", "set-fg-color", "set-bg-color", "set-fg4-color"}) {
    // Spells the name as separate keys, since keys() takes them parted by blanks: "set-font"
    // becomes "M-x s e t - f o n t".
    std::string keys = "M-x";
    for (const char* p = cmd; *p; ++p) keys += std::string(" ") + *p;
    t.keys(keys + " RET");
    EXPECT_EQ(t.last_message(), "The terminal decides that; this needs the window.") << cmd;
  }
}

}  // namespace
}  // namespace quern
