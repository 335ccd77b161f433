// Hints flashed while the editor waits: every 451st tick, in turn, and never
// over a question or when switched off.
#include <gtest/gtest.h>

#include "core/editor.h"
#include "startup/hints.h"
#include "support/harness.h"

namespace quern {
namespace {

int hints_after(test::TestEditor& t, int ticks) {
  size_t before = t.messages().size();
  for (int i = 0; i < ticks; ++i) timer_tick();
  int shown = 0;
  for (size_t i = before; i < t.messages().size(); ++i)
    if (t.messages()[i].rfind("Hint: ", 0) == 0) ++shown;
  return shown;
}

TEST(Hints, ShownInTurnEvery451Ticks) {
  test::TestEditor t;
  EXPECT_EQ(hints_after(t, 450), 0);
  EXPECT_EQ(hints_after(t, 1), 1);
  EXPECT_EQ(t.last_message(), "Hint: meta-x apropos can help you find commands.");
  EXPECT_EQ(hints_after(t, 451 * 11), 11);
  EXPECT_EQ(t.last_message(), "Hint: use 'esc-x win-hints' to shut off these annoying hints!.");
  EXPECT_EQ(hints_after(t, 451), 1);
  EXPECT_EQ(t.last_message(), "Hint: meta-x apropos can help you find commands.") << "round again";

  t.editor().dispatch.promptActive = true;
  EXPECT_EQ(hints_after(t, 451), 0);
  t.editor().dispatch.promptActive = false;
  t.queue("M-x");
  t.type("win-hints\r0\r");
  EXPECT_EQ(hints_after(t, 451 * 3), 0);
}

}  // namespace
}  // namespace quern
