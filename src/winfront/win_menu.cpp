// Menus of the window front end.
#include "winfront/win_menu.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "frontend/menu_bar.h"

namespace quern {
namespace {

QString text_of(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void add_items(QMenu& menu, const std::vector<MenuItemView>& items, const std::function<void(int)>& choose) {
  for (const MenuItemView& item : items) {
    if (item.separator) {
      menu.addSeparator();
    } else if (!item.items.empty()) {
      add_items(*menu.addMenu(text_of(item.text)), item.items, choose);
    } else {
      QAction* a = menu.addAction(text_of(item.text));
      a->setCheckable(item.checkable);
      a->setChecked(item.checked);
      const int id = item.id;
      QObject::connect(a, &QAction::triggered, [choose, id] { choose(id); });
    }
  }
}

}  // namespace

void fill_menu_bar(QMenuBar& bar, const std::vector<MenuView>& menus, const std::function<void(int)>& choose) {
  // clear() takes the actions away but leaves the menus behind them alive
  // (their submenus go with them). The bar's own overflow menu stays.
  std::vector<QMenu*> old;
  for (QAction* a : bar.actions())
    if (QMenu* menu = a->menu(); menu && menu->parent() == &bar) old.push_back(menu);
  bar.clear();
  for (QMenu* menu : old) delete menu;
  for (const MenuView& m : menus) add_items(*bar.addMenu(text_of(m.title)), m.items, choose);
}

void fill_window_menu(QMenu& menu, int style, const std::function<void(int)>& choose) {
  struct Entry {
    const char* text;
    int id;
    int style;  // checked while this style shows; -2 for none
  };
  const Entry entries[] = {
      {"Window Men&u", MID_WINDOW_MENU, MENU_STYLE_WINDOW},
      {"&Plain Window Menu", MID_PLAIN_MENU, MENU_STYLE_PLAIN},
      {"S&ave Settings", MID_SAVE_SETTINGS, -2},
  };
  menu.clear();
  for (const Entry& e : entries) {
    QAction* a = menu.addAction(e.text);
    a->setCheckable(e.style != -2);
    a->setChecked(e.style == style);
    const int id = e.id;
    QObject::connect(a, &QAction::triggered, [choose, id] { choose(id); });
  }
}

}  // namespace quern
