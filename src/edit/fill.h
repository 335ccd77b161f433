// Filling: re-breaking the words of a paragraph or region before the fill
// column, wrapping while typing, and the fill settings.
#pragma once

namespace quern {

int fill_paragraph(int flags, int n);
int fill_region(int flags, int n);
int fill_region_as_paragraph(int flags, int n);
int set_fill_column(int flags, int n);
int set_fill_prefix(int flags, int n);
int set_fill_position(int flags, int n);
int toggle_doublespace_on_fill(int flags, int n);
int insert_with_wrap(int flags, int n);
int insert_newline_with_wrap(int flags, int n);

}  // namespace quern
