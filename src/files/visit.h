// Visiting files: buffers named after files, the read step, and the commands
// that find, view and insert files.
#pragma once
#include <string>
#include <string_view>

#include "core/text.h"

namespace quern {

// The last component of `path`, made unique among the buffer names by
// "<2>", "<3>", ...; the name `self` already has counts as free.
std::string make_buffer_name(std::string_view path, const Buffer* self = nullptr);
// The buffer visiting the file at `path` (expanded): the same file on disk,
// never a comparison that ignores letter case. Temporary buffers do not count.
Buffer* find_file_buffer(std::string_view path);
// The visiting buffer, or a new one named after the file.
Buffer* file_buffer(std::string_view path);

// Makes `bp` current in the current window; a buffer whose reading was put
// off is read now.
int show_buffer_here(Buffer* bp);
// Reads the file of a buffer whose reading was put off until it was shown;
// TRUE at once for any other buffer. `bp` must be the current buffer: the
// file is read into the current window.
int read_deferred_file(Buffer* bp);
// Empties the current buffer `bp` (asking about changes) and reads its file
// at `path` into it, then looks for an incremental copy left by a crash
// unless `checkIncremental` is off (rereads). TRUE, FALSE (read failed or
// stopped) or ABORT (refused).
int read_step(Buffer* bp, const std::string& path, int flags, bool checkIncremental = true);
// Finds the file's buffer, shows it in the current window and reads the file
// unless the buffer already holds it unchanged.
int visit_file(std::string_view path, int flags);

// Reads a file name at a prompt starting with `start` and expands it into
// `path`. TRUE, FALSE (empty answer) or ABORT.
int ask_file_name(std::string_view prompt, std::string_view start, std::string& path);
// A directory goes to the directory editor: true when `path` was one, with
// `status` the result of opening it.
bool handed_to_dired(const std::string& path, int& status);
// The same for commands that end with failure after handing it over.
bool not_a_directory(const std::string& path);

int find_file(int flags, int n);
int find_alternative_file(int flags, int n);
int find_file_other_window(int flags, int n);
int efile(int flags, int n);
int find_all_files(int flags, int n);
int view_file(int flags, int n);
int insert_file(int flags, int n);

}  // namespace quern
