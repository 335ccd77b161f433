// Saving buffers to their files and writing them under other names.
#pragma once

#include "core/status.h"
#include "core/text.h"

namespace quern {

// The save-buffer steps for any buffer: TRUE, FALSE or ABORT.
int save_buffer_to_file(Buffer* bp, int flags);

// How save-some-buffers went.
struct SaveSomeResult {
  int status = TRUE;      // ABORT after a cancel or a failed save
  bool declined = false;  // some buffer was answered no
  int asked = 0;          // buffers that needed a question
};
// One question per buffer that needs saving. `interactive` says
// "(No files need saving)" when there were none.
SaveSomeResult save_some_buffers_asking(int flags, bool interactive);

int save_buffer(int flags, int n);
int write_file(int flags, int n);
int write_region(int flags, int n);
int save_some_buffers(int flags, int n);
int save_all_buffers(int flags, int n);
int query_save_buffers(int flags, int n);

}  // namespace quern
