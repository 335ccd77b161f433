// Files that changed on disk: the check before an edit, reading buffers
// again, and the automatic reread of buffers that follow their files.
#pragma once

#include "core/text.h"

namespace quern {

// With edit-time checking on and the file changed on disk, asks whether to
// read it again. True when the edit must not go on.
bool check_before_edit(Buffer* bp);
// Reads the file of `bp` again into it, keeping the point's line number (or,
// with `followEnd`, putting the point at the end). `bp` ends up current.
int reread_buffer(Buffer* bp, int flags, bool followEnd);
// Rereads every buffer whose file changed (only those marked for automatic
// reread when `autoOnly`). The status, or with `autoOnly` the number of
// buffers read again.
int reread_changed(bool autoOnly);

int reread_file(int flags, int n);
int reread_all_changed_files(int flags, int n);
int toggle_check_file_timestamp(int flags, int n);
int set_reread(int flags, int n);

}  // namespace quern
