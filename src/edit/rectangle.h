// Rectangles: the display columns between the point and the mark, over the
// lines of the region.
#pragma once

namespace quern {

int clear_rectangle(int flags, int n);
int copy_rectangle(int flags, int n);
int delete_rectangle(int flags, int n);
int kill_rectangle(int flags, int n);
int open_rectangle(int flags, int n);
int string_rectangle(int flags, int n);
int yank_rectangle(int flags, int n);
int rectangle(int flags, int n);

}  // namespace quern
