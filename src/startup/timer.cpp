// Timer ticks from the clock.
#include "startup/timer.h"

#include <chrono>

#include "core/editor.h"
#include "files/autosave.h"
#include "startup/hints.h"

namespace quern {
namespace {

// After a long stop (a suspended process, a slow disk) the ticks that were
// missed are not all run one after another.
constexpr int TICKS_CAUGHT_UP_MAX = 3000;

}  // namespace

int64_t clock_ms() {
  const StartupState& s = ed().startup;
  if (s.virtualClock) return s.virtualMs;
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void timer_poll() {
  StartupState& s = ed().startup;
  int64_t now = clock_ms();
  if (s.lastTickMs < 0) s.lastTickMs = now;
  if (ed().files.focusPassPending) autosave_tick();
  for (int n = 0; n < TICKS_CAUGHT_UP_MAX; ++n) {
    int period = s.focused ? TICK_MS_FOCUSED : TICK_MS_UNFOCUSED;
    if (now - s.lastTickMs < period) return;
    s.lastTickMs += period;
    timer_tick();
  }
  s.lastTickMs = now;
}

void focus_changed(bool focused) {
  StartupState& s = ed().startup;
  if (s.focused == focused) return;
  s.focused = focused;
  if (!focused) autosave_focus_lost();
}

void clock_advance(int64_t ms) {
  StartupState& s = ed().startup;
  if (s.lastTickMs < 0) s.lastTickMs = s.virtualMs;
  s.virtualMs += ms;
  timer_poll();
}

}  // namespace quern
