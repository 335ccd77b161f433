// Commands that switch a buffer's states: read-only, changed, the file's
// write permission; and the one that names its file.
#pragma once

namespace quern {

int toggle_read_only(int flags, int n);
int toggle_file_read_only(int flags, int n);
int toggle_modified_state(int flags, int n);
int show_filename(int flags, int n);

}  // namespace quern
