// Remembering what a buffer's file looked like, to tell when it changed on disk.
#pragma once
#include <optional>
#include <string_view>

#include "core/text.h"
#include "files/file_state.h"

namespace quern {

// The stamp of the file at `path`, or nothing when it cannot be examined.
std::optional<FileStamp> file_stamp(std::string_view path);
// Stores the stamp of `path` for `bp`; a file that cannot be examined leaves
// the buffer without one.
void store_file_time(std::string_view path, Buffer* bp);
void forget_file_time(Buffer* bp);
// The buffer's file changed on disk since it was read or written: its time or
// its size differs. Never for a temporary buffer, a buffer without a file
// name or stamp, or a file that cannot be examined (a deleted file).
bool file_changed_on_disk(Buffer* bp);

}  // namespace quern
