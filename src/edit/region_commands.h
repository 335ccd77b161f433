// Commands over the lines of the region: copying it to another buffer,
// prefixing, shifting, sorting, stripping, counting and showing it.
#pragma once
#include <functional>
#include <string>

#include "edit/region.h"

namespace quern {

// The region's text, line ends as newlines.
std::string region_text(const Region& r);

// Applies `op` to every line of the region with the point at its start, in
// one undo step. `skipEmptyEnd`: a region ending at offset 0 of its last line
// leaves that line out. `editsAtStart`: the op changes the start of a line,
// so the point and the mark keep their distance from the line's end;
// otherwise they keep their offsets (within what the line still holds).
int for_region_lines(bool skipEmptyEnd, bool editsAtStart, const std::function<int(Line*)>& op);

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
