// The timer: ticks counted from the clock while the editor waits for keys,
// and the focus that sets their pace.
#pragma once
#include <cstdint>

namespace quern {

constexpr int TICK_MS_FOCUSED = 100;
constexpr int TICK_MS_UNFOCUSED = 2000;

// Milliseconds of the editor's clock (steady; virtual in tests).
int64_t clock_ms();
// Runs the ticks that came due since the last call.
void timer_poll();
// The front end reports the focus; losing it may start an autosave pass.
void focus_changed(bool focused);
// Tests: moves the virtual clock on and runs the ticks that came due.
void clock_advance(int64_t ms);

}  // namespace quern
