// The main window's menu bar, made from the menus the editor gives, and the
// small window menu that stands in for the desktop's system menu.
#pragma once
#include <functional>
#include <vector>

#include "frontend/frontend.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace quern {

// Fills `bar` with `menus`; a chosen item calls `choose` with its identifier.
void fill_menu_bar(QMenuBar& bar, const std::vector<MenuView>& menus, const std::function<void(int)>& choose);
// "Window Menu", "Plain Window Menu" (each checked while its style shows)
// and "Save Settings".
void fill_window_menu(QMenu& menu, int style, const std::function<void(int)>& choose);

}  // namespace quern
