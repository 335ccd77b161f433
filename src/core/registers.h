// Point registers and bookmarks: remembered positions to jump back to.
#pragma once

namespace quern {

int point_to_register(int flags, int n);
int register_to_point(int flags, int n);
int set_bookmark(int flags, int n);
int goto_bookmark(int flags, int n);

}  // namespace quern
