// The buffer list "*Buffer List*": building it, keeping it current after
// commands, and the keys that act on the buffer of a listed line.
#pragma once
#include "core/text.h"

namespace quern {

// A directory listing, or the list of unsaved files that uses its keys.
bool uses_dired_keys(const Buffer* bp);

// Fills "*Buffer List*" (made when missing) with one line per buffer; every
// window that shows it keeps its point on the same line number. Null when
// the list could not be made.
Buffer* buffer_list_build();
// After each command: rebuilds the list shown in a window when the command
// switched, killed, read or changed the state of buffers, or when the
// buffers it lists are no longer what it shows.
void buffer_list_refresh();

int list_buffers(int flags, int n);
int win_list_buffers(int flags, int n);
int win_list_buffers_on_top(int flags, int n);

// The keys of the list (map "blist"), and the help line of the list maps.
int blist_save(int flags, int n);
int blist_kill(int flags, int n);
int blist_select(int flags, int n);
int blist_only(int flags, int n);
int list_help(int flags, int n);

}  // namespace quern
