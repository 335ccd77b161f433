// Building generated buffers (lists, help texts, error reports) line by line.
#pragma once
#include <string>
#include <string_view>

#include "core/text.h"

namespace quern {

// Appends a line to the end of `bp`; false when it could not be allocated.
bool buffer_append_line(Buffer* bp, std::string_view text);
// Frees every line of `bp` without asking; the buffer is left empty.
void buffer_empty_lines(Buffer* bp);
std::string line_string(const Line* lp);
// A generated list: found or made, emptied, read-only and internal.
Buffer* list_buffer(std::string_view name);

}  // namespace quern
