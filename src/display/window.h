// Editor windows: the commands that split, delete, resize and switch them,
// fitting the layout to a new grid size, and showing a buffer in a pop-up.
#pragma once
#include "core/editor.h"

namespace quern {

int split_window_vertically(int flags, int n);
int delete_window(int flags, int n);
int delete_other_windows(int flags, int n);
int enlarge_window(int flags, int n);
int shrink_window(int flags, int n);
int other_window(int flags, int n);
int previous_window(int flags, int n);
int redraw_display(int flags, int n);

// Fits the window layout to the grid: the bottom window takes up the whole
// change of height. When the grid is too small for the windows above the
// bottom one, says so in a message box and changes nothing (FALSE).
int screen_relayout();

// Showing a buffer in another window.
// The window a pop-up goes into: the current one is split first when `force`
// is set or it is the only window; null when the split failed.
EditorWindow* other_window_for_popup(bool force);
// Shows `bp` in a window other than the current one (an existing window that
// already shows it, unless `force`), or null.
EditorWindow* buffer_display(Buffer* bp, bool force);
// Shows a list buffer in another window with its dot on the first line. A
// window made by splitting the only window is a pop-up, removed after the
// command; with `markInternal` the buffer becomes temporary. The current
// window remembers its view so that it can be put back afterwards.
EditorWindow* popup_buffer(Buffer* bp, bool splitIfSingle, bool markInternal);
// Shows a help or information text (a view buffer) from its first line, in
// the window that shows it, else in a window of another view buffer, else in
// another window (splitting the only one). It stays after the command.
// TRUE when shown; the window goes to `out` when given.
int view_buffer_show(Buffer* bp, EditorWindow** out = nullptr);
// After each command: removes the pop-up windows and temporary buffers the
// command made and gives the current window its view back.
void popup_cleanup();
// Puts back the view `wp` remembered before a pop-up, when the pop-up moved it.
void window_restore_view(EditorWindow* wp);

}  // namespace quern
