// The on/off question shared by every switch, through real switch commands.
#include <gtest/gtest.h>

#include "core/editor.h"
#include "support/harness.h"

namespace quern {
namespace {

// The answer alone decides, whatever the switch was before: 1 turns it on, while 0, n and even x
// turn it off. An empty answer beeps and reports nothing, and quitting keeps the old value.
TEST(Enable, AnswersSetTheSwitchAndReportIt) {
  struct Case {
    bool before;
    const char* typed;
    bool after;
    const char* lastMessage;
    int beeps;
  } cases[] = {
      {false, "1\r", true, "Display short hints enabled.", 0},
      {true, "0\r", false, "Display short hints disabled.", 0},
      {true, "n\r", false, "Display short hints disabled.", 0},
      {true, "x\r", false, "Display short hints disabled.", 0},
      {false, "\r", false, "", 1},
      {true, "\a", true, "Quit.", 1},
  };
  for (const Case& c : cases) {
    test::TestEditor t;
    t.editor().startup.hintsOn = c.before;
    t.queue("M-x");
    t.queue_typed("win-hints\r");
    // In the table \a stands for quitting, which has to be sent as the key C-g. Until here the
    // input was only queued; these calls run it.
    if (c.typed[0] == '\a')
      t.keys("C-g");
    else
      t.type(c.typed);
    EXPECT_EQ(t.editor().startup.hintsOn, c.after) << c.typed;
    EXPECT_EQ(t.last_message(), c.lastMessage) << c.typed;
    EXPECT_EQ(t.beeps(), c.beeps) << c.typed;
  }
}

// The evaluator and macros hand the answer over (their messages are not shown).
TEST(Enable, AnswersFromTheEvaluatorAndMacros) {
  test::TestEditor t;
  t.editor().startup.hintsOn = true;
  t.queue("M-x");
  t.type("eval-expression\r(win-hints \"0\")\r");
  EXPECT_FALSE(t.editor().startup.hintsOn);
  EXPECT_EQ(t.beeps(), 0);

  // The answer 0 is recorded along with the command. The switch is turned on again before C-x e,
  // or the replay would have nothing to change.
  t.keys("C-x (");
  t.queue("M-x");
  t.type("show-current-position\r0\r");
  t.keys("C-x )");
  EXPECT_FALSE(t.editor().display.showCurrentPosition);
  t.editor().display.showCurrentPosition = true;
  t.keys("C-x e");
  EXPECT_FALSE(t.editor().display.showCurrentPosition) << "the recorded answer replays";
}

}  // namespace
}  // namespace quern
