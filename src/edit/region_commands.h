// Commands over the lines of the region: copying it to another buffer,
// prefixing, shifting, sorting, stripping, counting and showing it.
#pragma once
#include <string>

#include "edit/region.h"

namespace quern {

// The region's text, line ends as newlines.
std::string region_text(const Region& r);

int append_region_to_buffer(int flags, int n);
int copy_region_to_buffer(int flags, int n);
int prefix_region(int flags, int n);
int shift_region_right(int flags, int n);
int shift_region_left(int flags, int n);
int center_region(int flags, int n);
int sort_region_lines(int flags, int n);
int strip_trailing_blanks_in_region(int flags, int n);
int count_region_words(int flags, int n);
int show_region(int flags, int n);

}  // namespace quern
