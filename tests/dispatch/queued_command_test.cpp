// A queued command (kextend or kextendmenu, the command's name and a blank)
// stays one unit for every reader that takes single keys: none of its name
// ever reaches the text.
#include <gtest/gtest.h>

#include "dispatch/keys.h"
#include "frontend/input_queue.h"
#include "minibuffer/prompt.h"
#include "support/harness.h"

namespace quern {
namespace {

struct Case {
  const char* keys;     // typed before the queued command
  int kind;             // KEXTEND or KEXTENDMENU
  const char* command;  // its name
  const char* text;     // the text afterwards
  const char* message;  // the last message, when given
};

TEST(QueuedCommand, ReadersOfOneKeyTakeItWhole) {
  const Case cases[] = {
      // quoted-insert refuses it: nothing is inserted, the loop beeps.
      {"C-q", KEXTEND, "end-of-line", "ab|c\n", nullptr},
      {"C-q", KEXTENDMENU, "hard-tab", "ab|c\n", nullptr},
      // describe-key-briefly names it and its command.
      {"C-h c", KEXTEND, "hard-tab", "ab|c\n", "kextend runs the command 'hard-tab'."},
      {"C-h c", KEXTENDMENU, "end-of-line", "ab|c\n", "kextendmenu runs the command 'end-of-line'."},
      {"C-h c", KEXTEND, "no-such-command", "ab|c\n", "kextend is not bound to any function."},
      // The help question is dropped and the command runs after it.
      {"C-h C-h", KEXTEND, "end-of-line", "abc|\n", "Quit."},
      // So is the key of a binding: the command runs instead.
      {"M-x g l o b a l - s e t - k e y RET", KEXTEND, "end-of-line", "abc|\n", "Quit."},
      // A prompt drops its answer for it, also after C-q.
      {"M-x g o t o - l i n e RET 1 C-q", KEXTEND, "end-of-line", "abc|\n", "Quit."},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load("ab|c\n");
    t.queue(c.keys);
    queue_command(c.kind, c.command);
    t.run_until_idle();
    EXPECT_EQ(t.state(), c.text) << c.keys << " " << c.command;
    if (c.message) EXPECT_EQ(t.last_message(), c.message) << c.keys << " " << c.command;
    EXPECT_FALSE(t.buffer()->flags & BF_CHANGED) << c.keys << " " << c.command;
  }
}

TEST(QueuedCommand, QuotedInsertRefusesWithABeepAndGoesOn) {
  test::TestEditor t;
  t.load("|\n");
  t.queue("C-q");
  queue_command(KEXTEND, "hard-tab");
  t.queue("x");
  t.run_until_idle();
  EXPECT_EQ(t.state(), "x|\n");
  EXPECT_EQ(t.beeps(), 1);
}

}  // namespace
}  // namespace quern
