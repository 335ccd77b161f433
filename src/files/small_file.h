// Reading a small settings file (window states, the profile) whole, with a
// limit, and splitting it into lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quern {

enum class SmallRead { Ok, Missing, TooLarge, Error };

// Reads at most `limit` bytes of a regular file; a larger file is refused
// whole. Symbolic links are followed; anything but a regular file is an error.
SmallRead read_small_file(const std::string& path, size_t limit, std::string& out);
// The lines of `text` (LF or CR LF ends; a last line without an end counts).
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace quern
