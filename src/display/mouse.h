// The internal %-mouse command: a front end queues a mouse event word and the
// grid cell it happened at, and this carries it out on the editor's windows.
#pragma once

namespace quern {

int percent_mouse(int flags, int n);
int set_doubleclick(int flags, int n);
int toggle_mouse_paste_where(int flags, int n);

}  // namespace quern
