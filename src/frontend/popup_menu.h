// The user's popup menu of commands, the buffer popup and the bookmark popup.
#pragma once
#include <string>
#include <vector>

#include "frontend/menu_state.h"

namespace quern {

int popup_menu(int flags, int n);
int add_to_popup(int flags, int n);
int add_separator_to_popup(int flags, int n);
int remove_from_popup(int flags, int n);
int clear_popup(int flags, int n);
int default_popup(int flags, int n);
int set_popup_button(int flags, int n);

// The popup table, with its default contents put in on first use.
PopupState& popup_state();
// The items the popup menu shows: command names, "" for a separator.
std::vector<std::string> popup_items();

// Runs the popup's entry `slot` as the command chosen from the menu.
int popup_choose(int slot);

// The buffers as a menu at the pointer; a choice switches to that buffer.
int buffer_popup();
// The set bookmarks as a menu at the pointer; a choice goes to it.
int bookmark_popup();
// Asks for a bookmark's name and sets the bookmark of that name (a free
// slot when it is new) to the dot: the toolbar's set-bookmark button.
int name_bookmark();
// The same with the name given (the argument dialog's): an empty one beeps.
int name_bookmark_as(const std::string& name);

}  // namespace quern
