// Scrolling and cursor placement: moving a window's view over its buffer by
// pages, lines and columns, and placing the dot relative to the view.
#pragma once

namespace quern {

int scroll_up(int flags, int n);
int scroll_down(int flags, int n);
int scroll_one_line_up(int flags, int n);
int scroll_one_line_down(int flags, int n);
int scroll_other_window(int flags, int n);
int scroll_left(int flags, int n);
int scroll_right(int flags, int n);
int recenter(int flags, int n);
int line_to_top(int flags, int n);
int line_to_bottom(int flags, int n);
int cursor_to_top(int flags, int n);
int cursor_to_bottom(int flags, int n);
int cursor_to_center(int flags, int n);
int toggle_smooth_scroll(int flags, int n);
int set_horizontal_scroll(int flags, int n);

// For the single-line motions, after they moved the dot of the current
// window: marks the window for redisplay and, with smooth scroll on and
// `flags` without FF_RAND, scrolls it a line at a time (drawing each step)
// until it shows the dot; the dot itself does not move. `forward` tells the
// direction the dot went.
void smooth_scroll_follow(int flags, bool forward);

}  // namespace quern
