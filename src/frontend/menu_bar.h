// The menu bar: its menus as one table, the style it shows in, the recent
// files at the end of the File menu, and what a chosen identifier does.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "frontend/frontend.h"

namespace quern {

// Menu styles, as the settings keep them.
constexpr int MENU_STYLE_NONE = -1;
constexpr int MENU_STYLE_WINDOW = 0;  // titles with mnemonics
constexpr int MENU_STYLE_PLAIN = 1;   // Alt+key always stays a meta key

// Fixed identifiers of the items that do more than run a command by name.
enum MenuId {
  MID_FONT = 10, MID_PRINT_OPTIONS = 11, MID_SAVE_SETTINGS = 12,
  MID_WINDOW_MENU = 13, MID_PLAIN_MENU = 14,
  MID_TOOLBAR = 17, MID_CUSTOMIZE_TOOLBAR = 20,
  MID_CARET = 21, MID_BLOCK = 22, MID_UNDERBAR = 23, MID_IBEAM = 24,
  MID_VSCROLL = 25, MID_HSCROLL = 26,
  MID_TEXT_COLOR = 29, MID_WINDOW_COLOR = 30, MID_TOUCHED_COLOR = 31, MID_ECHO_COLOR = 32, MID_SELECT_COLOR = 33,
  MID_FIND_FILE = 34, MID_FIND_FILE_OTHER = 35, MID_INSERT_FILE = 36, MID_REREAD = 37, MID_RECOVER = 38,
  MID_WRITE_FILE = 39,
  MID_FIND = 41, MID_FIND_BACKWARD = 42, MID_REPLACE = 43,
  MID_LIST_BUFFERS = 44, MID_KILL_BUFFER = 45, MID_KILL_VELM = 46,
  MID_WIN_EXEC = 47, MID_SHELL_COMMAND = 48, MID_COMPILE = 49, MID_APROPOS = 50, MID_ABOUT = 51,
  MID_FUNCTION_LIST = 52,
  MID_LOAD_MACROS = 382, MID_SAVE_MACROS = 383, MID_LOAD_WINDOW_STATE = 385, MID_SAVE_WINDOW_STATE = 386,
  MID_RECENT = 390, MID_RECENT_LAST = 394,
  MID_DYNAMIC = 396,
};

constexpr int RECENT_FILES = 5;

// The menus for `style`: titles with mnemonics in the window style, plain
// otherwise. Numbers the items that run a command from MID_DYNAMIC on.
std::vector<MenuView> menu_bar_view(int style);
// Makes the bar of `style` the front end's and keeps the style.
void build_menu(int style);
// The bar as it is now (after a check mark or the recent files changed).
void rebuild_menu();
// At start, after the settings were read.
void menu_start();
// Puts `name` at the top of the recent files unless it is listed already.
void add_recent_file(std::string_view name);
// The command an item of the bar runs by name; empty for another identifier.
std::string menu_command_name(int id);

// Runs what the identifier stands for, between two commands.
int menu_command(int id);
// A request of the find dialog, between two commands.
int find_dialog_request(const FindRequest& request);
// The file dialog of `id`, then its command with the chosen file.
int menu_file_dialog(int id);

}  // namespace quern
