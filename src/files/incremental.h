// Incremental copies: the file autosave writes beside a buffer's file, how
// it is named, and what a visit, a save or a killed buffer does with it.
#pragma once
#include <string>
#include <string_view>

#include "core/text.h"

namespace quern {

// "main.c" -> "main.%%c", "main.cpp" -> "main.%%cpp", "makefile" and
// "notes." -> "makefile.%%#", "notes.%%#"; empty for an empty name or when
// the result would be the file itself.
std::string incremental_name(std::string_view fileName);
// Computes the buffer's incremental name from its file name.
void set_incremental_name(Buffer* bp);
// The file an unnamed buffer is autosaved as: its name without the characters
// that have no place in a file name, and ".qrn", in the current directory
// (the home directory when the current one cannot be written). No other
// buffer, file or incremental copy has that name.
std::string unnamed_buffer_file_name(const Buffer* bp);

// After a file was read into `bp`: an older incremental copy goes without a
// word; a newer one is announced ("Incremental save file found; consider
// recover-file..."). The buffer's incremental name is cleared either way.
void check_incremental(Buffer* bp);

// The incremental copy exists and was not written for this buffer in this
// run, and it is newer than the file (or the file is gone): a crashed run
// left it, and nothing may overwrite it before the user recovered it or
// saved the buffer.
bool incremental_is_foreign(const Buffer* bp);

// A copy that may be taken for the file's: a regular file (no link) owned by
// this user or by the file's owner (whose files the copies take after).
bool trusted_copy(const std::string& incName, std::string_view fileName);

// Writes the buffer to its incremental copy through the safe writer, with
// the file's permissions (so a private file keeps a private copy). The copy
// is written only as a regular file of its own: a symbolic link in its place
// is refused. False when nothing was written.
bool write_incremental(Buffer* bp);

// Deletes the copy this run wrote for `bp` (a crashed run's copy is left
// alone) and forgets the incremental name. True when a copy went.
bool remove_incremental(Buffer* bp);

// What happens when a buffer goes away: its incremental copy is deleted and
// the journal rewritten. Called wherever a buffer is removed.
void autosave_forget_buffer(Buffer* bp);

}  // namespace quern
