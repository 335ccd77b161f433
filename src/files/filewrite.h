// Writing buffer text to files through the safe writer.
#pragma once
#include <string_view>
#include <vector>

#include "core/text.h"
#include "files/safewrite.h"

namespace quern {

// A stretch of a buffer: from an offset in one line to an offset in another.
struct TextRange {
  Line* first = nullptr;
  int32_t firstOffset = 0;
  Line* last = nullptr;
  int32_t lastOffset = 0;
};

// The region of the current window, point and mark in buffer order; false
// with "No mark in this window" when there is no mark.
bool current_region(TextRange& range);

// One line of text and its line end (CR LF when `crlf`, else LF).
bool write_file_line(SafeWriter& out, std::string_view text, bool crlf);
// The lines of `bp`, or only `range` of them, with a line end between two
// lines and none after the last, so that a read and a write give back the
// file byte for byte.
// With `touched`, the written lines that carry LINE_TOUCHED are listed there.
bool write_buffer_lines(SafeWriter& out, Buffer* bp, const TextRange* range, bool crlf,
                        std::vector<Line*>* touched = nullptr);

// Writes the whole buffer (or `range`) to `path` with the buffer's line ends
// and shows "Wrote %s" once the file is in place. With `clearTouched` every
// line loses its touched mark after a successful write. TRUE or FALSE.
int write_buffer_to_file(std::string_view path, Buffer* bp, const TextRange* range, bool clearTouched);

}  // namespace quern
