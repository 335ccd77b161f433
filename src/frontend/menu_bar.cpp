// The menu bar's table and how it is made into menus for a front end.
#include "frontend/menu_bar.h"

#include <algorithm>

#include "core/editor.h"
#include "dispatch/command_table.h"
#include "frontend/menu_common.h"
#include "startup/profile.h"

namespace quern {
namespace {

// Turns a constant table of rows into the menus a front end shows. menu_bar_view walks the table,
// item_of makes each item, and the recent files go to the end of the File menu. Commands without a
// fixed identifier get one by position during that walk, and their texts are kept in the editor's
// menu state, where menu_command_name looks them up. Changes of style or of the recent files go
// through rebuild_menu, which renews those identifiers and the front end's bar together.
enum MenuTitle { M_FILE, M_EDIT, M_WINDOW, M_EXECUTE, M_MACROS, M_PROPERTIES, M_HELP, M_COUNT };

struct TitleRow {
  char mnemonic;
  std::string_view marked;
  std::string_view plain;
};

// Must stay in the order of MenuTitle: menu_bar_view makes one menu per row here and then indexes
// them by a row's `menu`.
constexpr TitleRow kTitles[M_COUNT] = {
    {'f', "&File", "File"},         {'e', "&Edit", "Edit"},       {'w', "&Window", "Window"},
    {'x', "E&xecute", "Execute"},   {'m', "&Macros", "Macros"},   {'p', "&Properties", "Properties"},
    {'h', "&Help", "Help"},
};

enum RowKind { COMMAND, LABEL, SEPARATOR };

// One item: the menu it is in, the submenu within it ("" for none), what it
// is, its text (a command's name for COMMAND) and its identifier (0: a
// dynamic one, for a command).
struct MenuRow {
  MenuTitle menu;
  std::string_view sub;
  RowKind kind;
  std::string_view text;
  int id;
};

// Leaving out `id` asks item_of for a dynamic identifier.
constexpr MenuRow C(MenuTitle m, std::string_view name, int id = 0) { return {m, "", COMMAND, name, id}; }
constexpr MenuRow S(MenuTitle m, std::string_view sub = "") { return {m, sub, SEPARATOR, "", 0}; }
constexpr MenuRow L(MenuTitle m, std::string_view sub, std::string_view text, int id) { return {m, sub, LABEL, text, id}; }

// Items appear in table order. Rows of one submenu must stand together, since a row of the same
// menu between them would make a second submenu of that name. Adding or moving a command without
// an identifier shifts the dynamic identifiers after it.
constexpr MenuRow kMenuRows[] = {
    C(M_FILE, "find-file", MID_FIND_FILE), C(M_FILE, "find-file-other-window", MID_FIND_FILE_OTHER),
    C(M_FILE, "insert-file", MID_INSERT_FILE), C(M_FILE, "save-buffer"), C(M_FILE, "write-file", MID_WRITE_FILE),
    S(M_FILE), C(M_FILE, "reread-all-changed-files", MID_REREAD), C(M_FILE, "recover-file", MID_RECOVER),
    S(M_FILE), C(M_FILE, "print-buffer"), C(M_FILE, "print-region"),
    S(M_FILE), C(M_FILE, "save-buffers-kill-velm"), C(M_FILE, "kill-velm", MID_KILL_VELM),

    C(M_EDIT, "undo"), C(M_EDIT, "kill-region-to-clipboard"), C(M_EDIT, "copy-region-to-clipboard"),
    C(M_EDIT, "yank-from-clipboard"), S(M_EDIT), C(M_EDIT, "search-forward", MID_FIND),
    C(M_EDIT, "search-backward", MID_FIND_BACKWARD), C(M_EDIT, "replace-string", MID_REPLACE), S(M_EDIT),
    C(M_EDIT, "mark-whole-buffer"), S(M_EDIT), C(M_EDIT, "kill-rectangle"), C(M_EDIT, "copy-rectangle"),
    C(M_EDIT, "yank-rectangle"),

    C(M_WINDOW, "win-list-buffers", MID_LIST_BUFFERS), C(M_WINDOW, "kill-current-buffer", MID_KILL_BUFFER),
    S(M_WINDOW), C(M_WINDOW, "split-window-vertically"), C(M_WINDOW, "delete-window"),
    C(M_WINDOW, "delete-other-windows"), S(M_WINDOW),
    C(M_WINDOW, "save-window-state-to-file", MID_SAVE_WINDOW_STATE),
    C(M_WINDOW, "restore-window-state-from-file", MID_LOAD_WINDOW_STATE),

    C(M_EXECUTE, "win-exec", MID_WIN_EXEC), C(M_EXECUTE, "shell-command", MID_SHELL_COMMAND),
    C(M_EXECUTE, "shell-window"), S(M_EXECUTE), C(M_EXECUTE, "compile", MID_COMPILE), C(M_EXECUTE, "next-error"),
    S(M_EXECUTE), C(M_EXECUTE, "egrep"),

    C(M_MACROS, "start-kbd-macro"), C(M_MACROS, "end-kbd-macro"), C(M_MACROS, "call-last-kbd-macro"),
    C(M_MACROS, "promote-kbd-macro"), C(M_MACROS, "kill-kbd-macro"), S(M_MACROS),
    C(M_MACROS, "name-last-kbd-macro"), C(M_MACROS, "pop-kbd-macro"), C(M_MACROS, "pop-and-execute-kbd-macro"),
    S(M_MACROS), C(M_MACROS, "load-kbd-macros", MID_LOAD_MACROS), C(M_MACROS, "save-kbd-macros", MID_SAVE_MACROS),

    L(M_PROPERTIES, "", "&Font...", MID_FONT),
    L(M_PROPERTIES, "&Toolbar", "&Show Toolbar", MID_TOOLBAR), S(M_PROPERTIES, "&Toolbar"),
    L(M_PROPERTIES, "&Toolbar", "&Customize Toolbar", MID_CUSTOMIZE_TOOLBAR),
    L(M_PROPERTIES, "&Cursor", "Blinking &Cursor", MID_CARET), S(M_PROPERTIES, "&Cursor"),
    L(M_PROPERTIES, "&Cursor", "&Block Cursor", MID_BLOCK), L(M_PROPERTIES, "&Cursor", "&Ibeam Cursor", MID_IBEAM),
    L(M_PROPERTIES, "&Cursor", "&Underbar Cursor", MID_UNDERBAR),
    L(M_PROPERTIES, "C&olors", "&Text Color...", MID_TEXT_COLOR),
    L(M_PROPERTIES, "C&olors", "T&ouched Text Color...", MID_TOUCHED_COLOR),
    L(M_PROPERTIES, "C&olors", "&Window Color...", MID_WINDOW_COLOR),
    L(M_PROPERTIES, "C&olors", "&Echo Text Color...", MID_ECHO_COLOR),
    L(M_PROPERTIES, "C&olors", "&Selected Text Color...", MID_SELECT_COLOR),
    L(M_PROPERTIES, "", "&Print Options...", MID_PRINT_OPTIONS), S(M_PROPERTIES),
    L(M_PROPERTIES, "", "&Vertical Scrollbar", MID_VSCROLL), L(M_PROPERTIES, "", "&Horizontal Scrollbar", MID_HSCROLL),
    S(M_PROPERTIES), L(M_PROPERTIES, "", "S&ave Settings", MID_SAVE_SETTINGS),

    C(M_HELP, "apropos", MID_APROPOS), S(M_HELP), C(M_HELP, "describe-function", MID_FUNCTION_LIST),
    C(M_HELP, "list-key-names"), S(M_HELP), L(M_HELP, "", "About...", MID_ABOUT),
};

MenuItemView separator() {
  MenuItemView v;
  v.separator = true;
  return v;
}

// Also makes a submenu's heading, with an identifier of 0.
MenuItemView labelled(std::string text, int id) {
  MenuItemView v;
  v.text = std::move(text);
  v.id = id;
  return v;
}

// Whether an item with a check mark is checked now; false for the others.
bool checked(int id, bool& checkable) {
  const WindowSettings& s = ed().window;
  checkable = true;
  switch (id) {
    case MID_TOOLBAR: return ed().menus.toolbar.shown;
    case MID_CARET: return s.caretBlink == 1;
    // The shape is stored as the item's distance from MID_CARET, so renumbering these identifiers
    // changes what a stored shape means.
    case MID_BLOCK: case MID_UNDERBAR: case MID_IBEAM: return s.caretShape == id - MID_CARET;
    // Bit 0 is the vertical bar and bit 1 the horizontal one: a value of 3 checks both items, 2
    // only the horizontal.
    case MID_VSCROLL: return (s.scrollBars & 1) != 0;
    case MID_HSCROLL: return (s.scrollBars & 2) != 0;
    default: checkable = false; return false;
  }
}

MenuItemView item_of(const MenuRow& row, MenuBarState& bar) {
  if (row.kind == SEPARATOR) return separator();
  MenuItemView v;
  if (row.kind == LABEL) {
    v.text = std::string(row.text);
    v.id = row.id;
    v.checked = checked(row.id, v.checkable);
    return v;
  }
  const int index = command_find(row.text);
  // A name the command table does not know is shown as it is written in the row.
  v.text = std::string(index >= 0 ? command_label(index) : row.text);
  v.id = row.id;
  if (v.id == 0) {
    // The number of names so far is the offset, so identifier and index stay in step:
    // "save-buffer", the first row without an identifier, gets MID_DYNAMIC, and "print-buffer",
    // the next one, MID_DYNAMIC + 1.
    v.id = MID_DYNAMIC + static_cast<int>(bar.dynamicNames.size());
    bar.dynamicNames.push_back(v.text);
    bar.highestDynamic = v.id;
  }
  return v;
}

// A file name as a label: each '&' doubled, so that none reads as a mnemonic.
std::string escaped_marks(const std::string& name) {
  std::string out;
  for (char c : name) {
    // "R&D.txt" becomes "R&&D.txt".
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

void add_recent_items(std::vector<MenuItemView>& items) {
  const auto& recent = ed().window.recentFiles;
  // Names fill the list from the front, so an empty first entry means there are none, and no
  // separator is left dangling.
  if (recent[0].empty()) return;
  items.push_back(separator());
  for (int i = 0; i < RECENT_FILES && !recent[static_cast<size_t>(i)].empty(); ++i)
    items.push_back(labelled(escaped_marks(recent[static_cast<size_t>(i)]), MID_RECENT + i));
}

}  // namespace

std::vector<MenuView> menu_bar_view(int style) {
  MenuBarState& bar = ed().menus.bar;
  // Numbering starts again at MID_DYNAMIC on each build; without this the list would grow and the
  // identifiers climb with every rebuild.
  bar.dynamicNames.clear();
  std::vector<MenuView> menus;
  for (const TitleRow& t : kTitles) {
    // Only the window style gets "&" marks and Alt keys in its titles.
    const bool marked = style == MENU_STYLE_WINDOW;
    menus.push_back({std::string(marked ? t.marked : t.plain), marked ? t.mnemonic : '\0', {}});
  }
  for (const MenuRow& row : kMenuRows) {
    std::vector<MenuItemView>& items = menus[row.menu].items;
    if (row.sub.empty()) {
      items.push_back(item_of(row, bar));
      continue;
    }
    // Opens a submenu unless the menu's last item is already that one. "&Show Toolbar" follows
    // "&Font...", so "&Toolbar" is created; the separator and "&Customize Toolbar" then join it,
    // and "Blinking &Cursor" starts the next. The test for 0 keeps an ordinary item with the same
    // text from being taken for the submenu.
    if (items.empty() || items.back().text != row.sub || items.back().id != 0)
      items.push_back(labelled(std::string(row.sub), 0));
    items.back().items.push_back(item_of(row, bar));
  }
  add_recent_items(menus[M_FILE].items);
  return menus;
}

void build_menu(int style) {
  // A style out of range becomes the nearest valid one before it is stored.
  ed().window.menuBar = std::clamp(style, MENU_STYLE_NONE, MENU_STYLE_PLAIN);
  rebuild_menu();
}

void rebuild_menu() {
  const int style = ed().window.menuBar;
  // The identifiers are known even without a bar, so that every front end
  // dispatches them alike.
  std::vector<MenuView> menus = menu_bar_view(style);
  if (style == MENU_STYLE_NONE) menus.clear();
  ed().fe().menu_bar_show(style, menus);
}

// Passes the stored style through build_menu so that it is clamped too.
void menu_start() { build_menu(ed().window.menuBar); }

void add_recent_file(std::string_view name) {
  auto& recent = ed().window.recentFiles;
  // A name already listed keeps its place, and the menu is not rebuilt.
  if (name.empty() || std::find(recent.begin(), recent.end(), name) != recent.end()) return;
  // Such a name would not survive the profile: a line break splits its line.
  if (name.size() > RECENT_NAME_LIMIT || has_control_bytes(name)) return;
  // Shifts every name down one place and drops the last: A, B, C, D becomes A, A, B, C before the
  // new name takes the front. It works from the back because the ranges overlap.
  std::move_backward(recent.begin(), recent.end() - 1, recent.end());
  recent[0] = std::string(name);
  rebuild_menu();
}

std::string menu_command_name(int id) {
  const MenuBarState& bar = ed().menus.bar;
  // The upper bound is the last identifier the latest build gave out, which keeps the index inside
  // the list. MID_DYNAMIC + 2 gives the third name; anything outside the range gives an empty
  // string.
  if (id < MID_DYNAMIC || id > bar.highestDynamic) return {};
  return bar.dynamicNames[static_cast<size_t>(id - MID_DYNAMIC)];
}

}  // namespace quern
