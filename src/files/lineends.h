// How buffers end their lines when written: LF, or CR LF.
#pragma once

namespace quern {

int set_write_cr(int flags, int n);
int toggle_just_write_newline(int flags, int n);

}  // namespace quern
