// The commands that end the editor.
#pragma once

namespace quern {

// True when the buffer has changes that would be lost on exit.
bool buffer_needs_saving(const struct Buffer* bp);
int save_buffers_kill_velm(int flags, int n);
int kill_velm(int flags, int n);

}  // namespace quern
