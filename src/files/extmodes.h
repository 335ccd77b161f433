// File-extension modes: the extension of a visited file turns on C mode,
// automatic filling or CR LF line ends, by three editable groups.
#pragma once
#include <string>
#include <string_view>

#include "core/text.h"

namespace quern {

// The extension of `path`: after the last dot of its last component, in
// lower case; empty when that component has no dot.
std::string file_extension(std::string_view path);
// Gives a freshly visited buffer the modes its extension calls for.
void apply_extension_modes(Buffer* bp, std::string_view path);
// The patterns of the group holding the current buffer's extension
// ("*.h;*.c;*.cpp;*.hpp"), or empty.
std::string same_mode_pattern();

int add_file_extension(int flags, int n);
int del_file_extension(int flags, int n);

}  // namespace quern
