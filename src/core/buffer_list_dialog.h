// The buffer list dialog of a front end with windows: opened, raised and
// refilled by the core, its Goto and Delete buttons served between commands.
#pragma once

namespace quern {

// Added to the flags of list-buffers by win-list-buffers: bring an open
// dialog to the top.
constexpr int LIST_RAISE = 0x20;

// Opens the dialog or brings it to the top, and refills it when the command
// changed anything; TRUE, or FALSE when it could not be made.
int buffer_list_dialog_show(int flags);
// After each command that changed the buffers: refills an open dialog.
void buffer_list_dialog_refresh();
// The dialog's buttons, for the buffer of the selected entry (null: none
// selected). Each queues an empty command so that the loop redisplays.
void buffer_list_dialog_goto(const void* buffer);
void buffer_list_dialog_delete(const void* buffer);

}  // namespace quern
