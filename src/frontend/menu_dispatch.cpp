// What a chosen identifier of the menu bar does.
// Items that run a command by name are queued like a typed command, so a
// keyboard macro being recorded keeps them by name.
#include <string>

#include "core/buffer_commands.h"
#include "core/buffer_list.h"
#include "core/editor.h"
#include "core/status.h"
#include "display/window_commands.h"
#include "dispatch/keys.h"
#include "files/reread.h"
#include "files/visit.h"
#include "frontend/command_dialogs.h"
#include "frontend/input_queue.h"
#include "frontend/menu_bar.h"
#include "frontend/toolbar.h"
#include "minibuffer/echo.h"
#include "minibuffer/help.h"
#include "startup/profile.h"
#include "startup/quit.h"

namespace quern {
namespace {

bool in(int id, int first, int last) { return id >= first && id <= last; }

// TRUE says only that the command was queued; its own status is not known here.
int queue_by_name(std::string_view name) {
  queue_command(KEXTENDMENU, name);
  return TRUE;
}

// Switches a style on, or off to no bar when it is the one shown.
int toggle_style(int style) {
  build_menu(ed().window.menuBar == style ? MENU_STYLE_NONE : style);
  return TRUE;
}

// The window follows the settings, and the check marks with it.
int apply_settings() {
  ed().fe().settings_changed();
  rebuild_menu();
  return TRUE;
}

int visit_recent(int k) {
  // `k` is not checked here: menu_command's range test keeps it within 0 to 4. The copy keeps the
  // name intact if the list changes during the visit.
  const std::string name = ed().window.recentFiles[static_cast<size_t>(k)];
  if (name.empty()) {
    echo_message("Internal error! No such filename!");
    return FALSE;
  }
  echo_message("Reading file %s", {name});
  return visit_file(name, FF_MENU);
}

// The beep marks every status but TRUE, an abort included, and the status is passed on unchanged.
int beep_unless(int status) {
  if (status != TRUE) beep();
  return status;
}

// Colour items in identifier order: text, window, touched, echo, selected.
constexpr CommandFn kColourCommands[] = {set_text_color, set_bg_color, set_touched_text_color, set_fg3_color,
                                         set_fg4_color};

// The fixed identifiers from 10 to 52.
int fixed_command(int id) {
  WindowSettings& s = ed().window;
  switch (id) {
    case MID_FONT: return set_font(FF_MENU, 1);
    case MID_PRINT_OPTIONS:
      if (!ed().fe().print_options_dialog()) echo_message("This function not available.");
      return TRUE;
    case MID_SAVE_SETTINGS: return save_settings();
    case MID_WINDOW_MENU: return toggle_style(MENU_STYLE_WINDOW);
    case MID_PLAIN_MENU: return toggle_style(MENU_STYLE_PLAIN);
    case MID_TOOLBAR: return ed().menus.toolbar.shown ? hide_toolbar(FF_MENU, 1) : show_toolbar(FF_MENU, 1);
    case MID_CARET:
      // Any value other than 1 counts as off and becomes 1.
      s.caretBlink = s.caretBlink == 1 ? 0 : 1;
      return apply_settings();
    case MID_BLOCK: case MID_UNDERBAR: case MID_IBEAM:
      // The shape is the distance from MID_CARET: block 22 - 21 = 1, underbar 2, I-beam 3.
      // Renumbering these identifiers would change the stored values.
      s.caretShape = id - MID_CARET;
      return apply_settings();
    case MID_VSCROLL: case MID_HSCROLL:
      // Bit 1 is the vertical bar and bit 2 the horizontal one, each flipped without touching the
      // other: with both shown (3), MID_HSCROLL leaves 1.
      s.scrollBars ^= id == MID_VSCROLL ? 1 : 2;
      return apply_settings();
    case MID_REREAD: return reread_all_changed_files(FF_UNIV | FF_MENU, 4);
    case MID_LIST_BUFFERS: return win_list_buffers(FF_MENU, 1);
    case MID_KILL_BUFFER: return beep_unless(kill_current_buffer(FF_MENU, 1));
    case MID_KILL_VELM: return beep_unless(kill_velm(FF_MENU, 1));
    case MID_WIN_EXEC: return ask_argument("win-exec", FF_MENU);
    case MID_SHELL_COMMAND: return ask_argument("shell-command", FF_MENU);
    case MID_COMPILE: return ask_argument("compile", FF_MENU);
    case MID_APROPOS: return ask_argument("apropos", FF_MENU);
    case MID_FUNCTION_LIST:
      if (!ed().fe().has_dialogs()) return queue_by_name("describe-function");
      return function_list_dialog();
    case MID_ABOUT:
      if (!ed().fe().about_box()) return velm_version(0, 1);
      return TRUE;
    case MID_CUSTOMIZE_TOOLBAR:
      if (ed().fe().has_dialogs()) return toolbar_customize();
      echo_message("Use add-to-toolbar, remove-from-toolbar and add-space-to-toolbar.");
      return TRUE;
    default: break;
  }
  // The identifier indexes the table directly, so 29 to 33 must stay contiguous and in the table's
  // order: MID_ECHO_COLOR gives 32 - 29 = 3, set_fg3_color.
  if (in(id, MID_TEXT_COLOR, MID_SELECT_COLOR)) return kColourCommands[id - MID_TEXT_COLOR](FF_MENU, 1);
  if (in(id, MID_FIND, MID_REPLACE)) {
    const std::string& pattern = ed().search.pattern;
    // The dialog opens with the last search pattern. If the front end opens none, the matching
    // command is queued by name instead.
    if (ed().fe().find_dialog_open(id == MID_REPLACE, id == MID_FIND_BACKWARD, pattern)) return TRUE;
    return queue_by_name(id == MID_FIND ? "search-forward" : id == MID_FIND_BACKWARD ? "search-backward" : "replace-string");
  }
  // What is left goes to the table of file items, which answers FALSE for an identifier it has no
  // row for, such as the unused 15 or 384.
  return menu_file_dialog(id);
}

}  // namespace

// Identifiers fall into ranges: from 396 on, commands run by name; 390 to 394, recent files 0 to
// 4; 10 to 52 and 382 to 386, fixed items. Anything else, such as 395, gives FALSE. The dynamic
// range has no upper end here, so an identifier beyond the built items is caught by its empty
// name.
int menu_command(int id) {
  if (id >= MID_DYNAMIC) {
    const std::string name = menu_command_name(id);
    if (name.empty()) return FALSE;
    return queue_by_name(name);
  }
  if (in(id, MID_RECENT, MID_RECENT_LAST)) return visit_recent(id - MID_RECENT);
  if (in(id, MID_FONT, MID_FUNCTION_LIST) || in(id, MID_LOAD_MACROS, MID_SAVE_WINDOW_STATE))
    return fixed_command(id);
  return FALSE;
}

}  // namespace quern
