// Reading files into buffers.
#pragma once
#include <string_view>

#include "core/text.h"

namespace quern {

constexpr int FILE_OK = 0;
constexpr int FILE_NOT_FOUND = 1;
constexpr int FILE_EOF = 2;
constexpr int FILE_ERROR = 3;
constexpr int FILE_LONG_LINE = 4;
constexpr int FILE_IS_DIRECTORY = 5;

// Appends the lines of the file at `path` to `bp` (LF or CR LF line ends; a
// final line without an end counts). The lines are not marked touched.
int read_file_to_buffer(Buffer* bp, std::string_view path);

}  // namespace quern
