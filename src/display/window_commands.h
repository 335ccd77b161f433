// Commands on the desktop window: title, size and place, yield rate, colours,
// font and the small switches. On a front end without a window they say so.
#pragma once
#include <string>

namespace quern {

// The title as it should read now.
std::string title_text();
// Sets the title when it differs from the last one set.
void update_title();

int set_window_title(int flags, int n);
int display_time(int flags, int n);
int set_window_size(int flags, int n);
int set_window_pos(int flags, int n);
int minimize_window(int flags, int n);
int set_yield_rate(int flags, int n);
int set_focus_click(int flags, int n);
int set_keypad(int flags, int n);
int set_font(int flags, int n);
int set_text_color(int flags, int n);
int set_bg_color(int flags, int n);
int set_touched_text_color(int flags, int n);
int set_fg3_color(int flags, int n);
int set_fg4_color(int flags, int n);

}  // namespace quern
