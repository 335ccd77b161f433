// Leftovers of the safe writer: the temporary file that an editor killed in
// the middle of a write leaves beside the file it was writing.
#pragma once
#include <string_view>

namespace quern {

// Whether `name` (a name in a directory) is a temporary file the safe writer
// makes for the file named `base` in that directory: "." base ".qrn" and
// eight lower-case letters or digits, nothing more.
bool is_safe_writer_temp(std::string_view name, std::string_view base);

// Removes the leftover temporary files of the file `path`, of its backup and
// of its incremental copy. Only a regular file of the user's own, with
// exactly such a name, unchanged for longer than a live write ever pauses,
// goes; anything else in the directory is left alone. The number removed.
int remove_stale_temps(std::string_view path);

}  // namespace quern
