// The directory editor: listing a directory into a read-only buffer, the
// keys that visit, view, mark and delete the files it shows, and the
// editor's current directory that follows the current buffer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "files/file_state.h"

namespace quern {

// Makes `path` the directory relative names start from; "Can't change dir
// to %s" and false when it is no directory this user may enter.
bool change_directory(std::string_view path);
// The directory of a buffer's file (with a trailing slash); a dired buffer's
// own directory; empty for a buffer without a file.
std::string directory_of(const Buffer* bp);
// After each command: the current directory follows the current buffer's
// file. A buffer whose directory could not be entered is left alone after
// the first failure.
void follow_buffer_directory(Buffer* bp);

// Reads the entries of `dir` whose names match `pattern` (sorted by name;
// "." and ".." left out). False with `error` set when the directory cannot
// be read, ABORT-like false with an empty error when C-g stopped it.
bool read_directory(const std::string& dir, std::string_view pattern, bool directoriesOnly,
                    std::vector<DiredEntry>& entries, std::string& error);
// A name as a listing shows it: control bytes and backslashes escaped
// ("\012", "\\"), a directory with a trailing slash.
std::string dired_shown_name(const DiredEntry& e);

// Opens dired on a typed directory or pattern, in the current window or in
// another one. TRUE, FALSE (with its message) or ABORT (C-g while listing).
// An unreadable directory leaves every buffer as it was.
int open_dired(std::string_view typed, bool otherWindow);
bool is_dired_buffer(const Buffer* bp);
// The listing of a dired buffer, or null.
DiredListing* dired_listing(const Buffer* bp);

// What is at the point of the current dired buffer.
enum DiredAt { DIRED_FILE = 1, DIRED_NONE = 2, DIRED_DIRECTORY = 3 };
// The full path of the entry at the point, or DIRED_NONE with "Cursor not
// on a filename.".
int dired_file_at_point(std::string& path);

int dired(int flags, int n);
int dired_other_window(int flags, int n);
int dired_single_column(int flags, int n);
int win_dired(int flags, int n);
int dired_find_file(int flags, int n);
int dired_view(int flags, int n);
int dired_mark(int flags, int n);
int dired_delete(int flags, int n);
int dired_refresh(int flags, int n);
int dired_sort(int flags, int n);

}  // namespace quern
