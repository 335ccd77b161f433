// Commands that choose, insert, reorder and remove buffers, and the kill
// steps that the pop-up clean-up and the buffer list share with them.
#pragma once
#include "core/text.h"

namespace quern {

// A buffer a user works in: neither temporary nor internal.
bool buffer_is_suitable(const Buffer* bp);

// Kills `bp`: empties it (asking about unsaved changes), gives every window
// that showed it a replacement and frees it. TRUE also when the user chose
// to keep it; FALSE when it may not go ("Can't delete buffer.", a lock).
int buffer_kill(Buffer* bp, int flags);
// Shows `bp` in the current window and makes it current.
int buffer_switch_here(Buffer* bp);
// Shows `bp` in a window other than the current one, as the other-window
// commands do, and makes that window and the buffer current.
int buffer_show_elsewhere(Buffer* bp);

int switch_to_buffer(int flags, int n);
int switch_to_buffer_other_window(int flags, int n);
int kill_buffer(int flags, int n);
int kill_current_buffer(int flags, int n);
int insert_buffer(int flags, int n);
int bury_buffer(int flags, int n);
int next_buffer_in_list(int flags, int n);
int previous_buffer_in_list(int flags, int n);
int simple_buffer_diff(int flags, int n);

}  // namespace quern
