// What the popup menu and the toolbar commands share: reading a command's
// name, the name an entry shows, and where their complaints go.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "minibuffer/echo.h"

namespace quern {

// Reads a command name at "Function: " with completion. TRUE with the
// command's table index; FALSE for an empty answer or a name that is no
// command (said in the echo line); ABORT when the prompt was aborted.
int read_command_index(int& index, std::string& typed);
// The name a menu or a button shows for the command at `index`: the first
// name in the table for its function.
std::string_view command_label(int index);
// True when the two table entries run the same command.
bool same_command(int a, int b);
// A message box for a command started from a menu or a button, else the
// echo line.
void menu_report(int flags, std::string_view format, std::initializer_list<MsgArg> args = {});
// True, said as menu_report says it, while a keyboard macro is recorded:
// a menu, a button or a dialog would give it keys it cannot replay.
bool refused_while_recording(int flags);

}  // namespace quern
