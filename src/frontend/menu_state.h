// The user's popup menu of commands and toolbar of command buttons, as the
// core keeps them; the front ends only show them and report a choice.
#pragma once
#include <string>
#include <vector>

namespace quern {

constexpr int POPUP_SLOTS = 100;
constexpr int POPUP_SEPARATOR = -1;  // a slot that draws a line

// Which mouse button opens the popup menu.
enum class PopupButton { None = 0, Left = 1, Right = 2 };

struct PopupState {
  bool filled = false;    // the default contents were put in at first use
  std::vector<int> entries;  // command table indexes or POPUP_SEPARATOR, in menu order
  bool isDefault = true;   // the entries hold the default contents
  PopupButton button = PopupButton::Right;
};

// A button of a custom toolbar: its catalogue entry and its group.
struct ToolbarButton {
  int entry = 0;
  int group = 0;
};

struct ToolbarState {
  bool custom = false;                 // else the whole catalogue is the toolbar
  std::vector<ToolbarButton> buttons;  // the custom definition
  int gap = -1;                        // group of the next added button, at least
  bool shown = false;                  // the one record of whether it shows
  bool shownInMenu = false;            // what the menu's check mark last followed
};

// The menu bar as last built: the names of the items that run a command,
// by identifier from the first dynamic one.
struct MenuBarState {
  std::vector<std::string> dynamicNames;
  int highestDynamic = 0;  // 0 while nothing was built
};

// The dialogs of the menus and the toolbar that stay open between commands.
struct MenuDialogState {
  bool argumentOpen = false;
  std::string argumentCommand;  // what the argument dialog asks for
  bool customizeOpen = false;
  // Where the find dialog's last search left the dot, and for which text:
  // Replace takes the match there only while the dot has not moved.
  const void* foundWindow = nullptr;
  const void* foundLine = nullptr;
  int32_t foundOffset = 0;
  std::string foundPattern;
};

struct MenuState {
  PopupState popup;
  ToolbarState toolbar;
  MenuBarState bar;
  MenuDialogState dialogs;
};

}  // namespace quern
