// Reading files into buffers: at the point (visiting, insert-file) and whole
// into a scratch buffer (startup and other command files).
#pragma once
#include <string>
#include <string_view>

#include "core/text.h"
#include "files/linereader.h"

namespace quern {

enum class InsertResult {
  Read,      // the whole file was read
  NotFound,  // no such file: "(New file)" or "(File not found)"
  Refused,   // the buffer may not change, or the user said no
  Stopped,   // a read error, a line over the limit, memory or C-g: part was read
};

// Reads the file at `path` (already expanded) into the current buffer at the
// point; point ends at the start of the inserted text, mark at its end.
// When `visit`, the path becomes the buffer's file name, the first line's end
// decides how the buffer is written back, and the first save makes a backup.
// A read that stops early leaves the buffer read-only.
InsertResult insert_file_contents(const std::string& path, bool visit, bool recordUndo, bool markTouched);

// Replaces the text of `bp` with the lines of the file at `path` (expanded
// here) without asking; with `leadingEmptyLine` an empty line comes first.
// FILE_OK, FILE_NOT_FOUND, FILE_IS_DIRECTORY, FILE_ERROR, or FILE_LONG_LINE
// when a line over the limit cut the file short ("Long line in file %s - data lost!").
int read_file_to_buffer(Buffer* bp, std::string_view path, bool leadingEmptyLine = false);

}  // namespace quern
