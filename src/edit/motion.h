// Motion commands: moving the point by characters, lines, the whole buffer,
// line number or column; setting and exchanging the mark; reporting where
// the point is.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace quern {

// Flag of beginning-of-buffer: leave the mark alone.
constexpr int FF_NOMARK = 0x20;

int forward_char(int flags, int n);
int backward_char(int flags, int n);
int beginning_of_line(int flags, int n);
int end_of_line(int flags, int n);
int next_line(int flags, int n);
int previous_line(int flags, int n);
int beginning_of_buffer(int flags, int n);
int end_of_buffer(int flags, int n);
int goto_line(int flags, int n);
int goto_char(int flags, int n);
int back_to_indentation(int flags, int n);
int set_mark_command(int flags, int n);
int set_mark_select(int flags, int n);
int exchange_point_and_mark(int flags, int n);
int mark_whole_buffer(int flags, int n);
int find_first_change(int flags, int n);
int find_next_change(int flags, int n);
int what_cursor_position(int flags, int n);
int what_line(int flags, int n);
int auto_append(int flags, int n);

// Puts the point at offset 0 of line k: 0 the first line, past the end the
// last, negative counting back from the last line (-1 the one before it).
void goto_line_number(int64_t k);
// The offset of `lp` at which the display column first reaches `goal`, or
// its length when it is shorter.
int32_t offset_for_column(const Line* lp, int64_t goal);
// Whether keyboard select (the region shown as a selection that follows the
// point) is on.
bool keyboard_select_on();

}  // namespace quern
