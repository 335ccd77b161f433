// Short hints flashed in the echo line while the editor waits for keys, and
// the other small start-up switches.
#pragma once

namespace quern {

// One timer tick (about 100 ms) passed without a key.
void timer_tick();

int win_hints(int flags, int n);
int delay_file_read(int flags, int n);
int shoot_me(int flags, int n);

}  // namespace quern
