// The profile Quern.ini in the home directory: the window, font, colour,
// cursor and print settings, read at start and written on request.
#pragma once
#include <string>
#include <string_view>

namespace quern {

// The longest recent-file name the profile keeps.
constexpr size_t RECENT_NAME_LIMIT = 511;

// A value with a byte below a space or DEL cannot be kept on one line.
bool has_control_bytes(std::string_view s);

// The key as stored: "USERNAME.key" when USERNAME is set, so that users who
// share a home keep their own settings. Bytes that could end a key or a line
// are escaped.
std::string profile_key(std::string_view key);
// The profile's path; empty when there is no home directory.
std::string profile_path();

// Reads the profile into the editor's settings. Missing keys keep their
// defaults; a value that does not parse is ignored and one out of range is
// clamped, each with a message. A missing file is no fault.
void load_settings();
// Writes every setting into the profile through the safe writer, keeping
// the lines of other users and other sections. Shows "Settings Saved." or
// "Settings and Window Position Saved." only after the file is in place.
int save_settings();

}  // namespace quern
