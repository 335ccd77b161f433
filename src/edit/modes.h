// The minor-mode commands: turning a buffer's modes on and off, the default
// modes of new buffers, and overwrite mode.
#pragma once
#include <string_view>

#include "core/text.h"

namespace quern {

constexpr int MODES_MAX = 7;  // modes on besides the base map

// Turns mode `name` of `bp` on or off as a mode command does: without an
// argument it flips, with one n >= 1 turns it on and n <= 0 off.
// "Can't find mode %s" and "Too many modes" fail.
int mode_toggle(Buffer* bp, int flags, int n, std::string_view name);
// Whether `bp` has the mode named `name` turned on.
bool buffer_has_mode(const Buffer* bp, std::string_view name);
// The fill-mode commands for a given buffer (extension modes use them).
int buffer_auto_fill_mode(Buffer* bp, int flags, int n);

int abbrev_mode(int flags, int n);
int auto_fill_mode(int flags, int n);
int auto_modified_fill_mode(int flags, int n);
int auto_indent_mode(int flags, int n);
int cmode(int flags, int n);
int overwrite_mode(int flags, int n);
int word_wrap_mode(int flags, int n);
int set_default_mode(int flags, int n);

}  // namespace quern
