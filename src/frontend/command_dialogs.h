// The small dialogs of the toolbar and the menus: the argument dialog of a
// command, the function list and the toolbar customisation. The front end
// shows them and reports what the user did; what that does is decided here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "frontend/frontend.h"

namespace quern {

// The argument dialog for `command` (shell-command, compile, goto-line, ...).
// Refused while a keyboard macro is recorded.
int argument_dialog(std::string_view command);
// A button or menu item whose command needs a text: the window asks in the
// argument dialog; elsewhere the command runs and asks in the echo line as
// typed, as a menu's when `flags` has FF_MENU.
int ask_argument(std::string_view command, int flags);
// What the user did in it, between commands.
int argument_dialog_answer(const ArgumentDialogAnswer& answer);

// The command names the function list offers: the table's, in its order,
// without the internal "%" ones.
std::vector<std::string> function_list_names();
// Opens the function list (raises it when open).
int function_list_dialog();
// A name chosen in the list: its description, as describe-function shows it.
int function_list_choose(std::string_view name);

// The two lists of the customisation dialog as the toolbar is now.
ToolbarCustomView toolbar_custom_view();
// Opens the customisation dialog.
int toolbar_customize();
// A button of it, between commands.
int toolbar_customize_action(const ToolbarCustomAction& action);
// The open dialog's lists follow a change of the toolbar.
void toolbar_customize_refill();
// Appends the toolbar definition to the startup file's buffer.
int save_toolbar_definition(int flags);

}  // namespace quern
