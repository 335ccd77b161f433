// Switch commands of the screen and the mode line.
#pragma once

namespace quern {

int toggle_show_touched_lines(int flags, int n);
int set_select_highlight(int flags, int n);
int toggle_show_linenumber(int flags, int n);
int display_filename(int flags, int n);
int show_current_position(int flags, int n);

}  // namespace quern
