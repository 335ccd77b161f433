// Buffers: finding and creating them, emptying them, putting them in windows,
// and deciding whether they may be changed.
#pragma once
#include <string_view>

#include "core/text.h"

namespace quern {

constexpr std::string_view SCRATCH_NAME = "*scratch*";
constexpr std::string_view BUFFER_LIST_NAME = "*Buffer List*";

// The buffer named exactly `name`; created when missing and `create` is set.
Buffer* buffer_find(std::string_view name, bool create);
// Whether `bp` is still in the buffer list.
bool buffer_exists(const Buffer* bp);
int buffer_clear(int flags, Buffer* bp);
int buffer_show(Buffer* bp, EditorWindow* wp, int wflags);
bool buffer_check_locked(Buffer* bp, bool show);
bool buffer_may_change(Buffer* bp);
// Frees the lines and the record of a buffer that is in no window and no list.
void buffer_destroy(Buffer* bp);
// Takes a buffer that no window shows out of the buffer list, forgets every
// reference to it (other buffers' alternates, registers, listed lines) and
// frees it. Lines other holders may point to are retargeted first by
// buffer_clear, so only its header can still be held.
void buffer_remove(Buffer* bp);

}  // namespace quern
