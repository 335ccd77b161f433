// File names: turning a typed name into an absolute path, the editor's
// current directory, and questions about a path on disk.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quern {

// The absolute, normalised form of a typed name: "~" and "$NAME" at the start
// expand, relative names start at the current directory, "." and ".." and
// repeated slashes collapse, and a trailing slash goes (except for "/").
std::string expand_file_name(std::string_view text);

// The directory that relative names start from, without a trailing slash
// (except "/"); taken from the process the first time it is asked for.
const std::string& current_directory();
void set_current_directory(std::string_view dir);
// The current directory with a trailing slash: the starting answer of file prompts.
std::string current_directory_prefix();

// The text after the last slash.
std::string_view file_base_name(std::string_view path);
// Everything up to and including the last slash ("" when there is none).
std::string_view file_directory_part(std::string_view path);

// An empty or missing path gives false for all three.
bool file_exists(std::string_view path);
bool is_directory(std::string_view path);
// The file exists and this user may not write it.
bool is_read_only_file(std::string_view path);

// The files (not directories) an expanded pattern matches, sorted; a last
// component "*.*" means every name, as "*" does.
std::vector<std::string> match_files(std::string_view pattern);
bool has_wildcards(std::string_view path);

// The path with every symbolic link resolved; for a file that does not exist
// yet, its directory resolved and the last component kept.
std::string canonical_path(std::string_view path);
// Two paths name the same file: the same device and inode when both exist,
// else the same canonical path. Letter case always matters.
bool same_file(std::string_view a, std::string_view b);

}  // namespace quern
