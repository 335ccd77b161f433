// Yanking kills back into the buffer and the size of the kill ring.
#pragma once

namespace quern {

int yank(int flags, int n);
int yank_pop(int flags, int n);
int set_kill_ring(int flags, int n);

}  // namespace quern
