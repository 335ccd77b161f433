// The toolbar of command buttons: a fixed catalogue, the user's definition
// made from it, and the commands that change and show it. The window front
// end draws the buttons; every other front end only keeps the definition.
#pragma once
#include <string_view>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/menu_state.h"

namespace quern {

// One button the toolbar can have.
struct ToolbarEntry {
  int group;
  std::string_view picture;
  std::string_view command;
  bool actOnPress;  // its command opens a menu at the pointer
};

constexpr int TOOLBAR_CATALOGUE_SIZE = 42;
// Button geometry in pixels: each is 24 wide and 22 high, 2 from the strip's
// top; a group starts 10 further right; the strip is 26 high.
constexpr int TOOLBAR_BUTTON_WIDTH = 24;
constexpr int TOOLBAR_BUTTON_HEIGHT = 22;
constexpr int TOOLBAR_BUTTON_TOP = 2;
constexpr int TOOLBAR_GROUP_GAP = 10;
constexpr int TOOLBAR_HEIGHT = 26;

const ToolbarEntry* toolbar_catalogue();
// The buttons the toolbar has now: the custom definition, else the whole
// catalogue, each with its group.
std::vector<ToolbarButton> toolbar_buttons();
// What the front end draws for those buttons.
std::vector<ToolbarButtonView> toolbar_views();

int show_toolbar(int flags, int n);
int hide_toolbar(int flags, int n);
int default_toolbar(int flags, int n);
int clear_toolbar(int flags, int n);
int add_to_toolbar(int flags, int n);
int remove_from_toolbar(int flags, int n);
int add_space_to_toolbar(int flags, int n);

// At start, after the settings were read: shows the toolbar when they say so.
void toolbar_start();
// The value the settings file keeps: 1 while the toolbar is shown.
int toolbar_setting();
// The button at `index` (from 0) of the shown toolbar was pressed: runs its
// command the way the button does. Called between commands.
int toolbar_press(int index);

}  // namespace quern
