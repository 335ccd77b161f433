// Buffers: finding and creating them, emptying them, putting them in windows,
// and deciding whether they may be changed.
#pragma once
#include <string_view>

#include "core/text.h"

namespace quern {

// The buffer named exactly `name`; created when missing and `create` is set.
Buffer* buffer_find(std::string_view name, bool create);
int buffer_clear(int flags, Buffer* bp);
int buffer_show(Buffer* bp, EditorWindow* wp, int wflags);
bool buffer_check_locked(Buffer* bp, bool show);
bool buffer_may_change(Buffer* bp);
// Frees the lines and the record of a buffer that is in no window and no list.
void buffer_destroy(Buffer* bp);
// Takes a buffer that no window shows out of the buffer list, forgets every
// reference to it (other buffers' alternates, registers) and frees it.
void buffer_remove(Buffer* bp);

}  // namespace quern
