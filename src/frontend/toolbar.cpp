// The toolbar definition and its commands.
#include "frontend/toolbar.h"

#include <algorithm>
#include <string>

#include "core/editor.h"
#include "core/status.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "frontend/command_dialogs.h"
#include "frontend/input_queue.h"
#include "frontend/menu_bar.h"
#include "frontend/menu_common.h"
#include "frontend/popup_menu.h"
#include "minibuffer/echo.h"
#include "search/search_commands.h"

namespace quern {
namespace {

// Keeps a row of command buttons as the user's own definition or, while there is none, as this
// whole catalogue, and works out where each button is drawn. A button is stored as an index into
// this table, so the table's order is also the default order on screen. Showing and hiding both
// end in show_now, which brings the strip, the customisation dialog and the menu's check mark into
// line with the shared state. A press goes through the same button list back to a command.
constexpr ToolbarEntry kCatalogue[] = {
    {0, "fopen", "find-file", false},
    {0, "fwrite", "write-file", false},
    {0, "fsave", "save-buffer", false},
    {0, "reread", "reread-all-changed-files", false},
    {0, "print", "print-buffer", false},
    {1, "markbuf", "mark-whole-buffer", false},
    {1, "cut", "kill-region-to-clipboard", false},
    {1, "copy", "copy-region-to-clipboard", false},
    {1, "paste", "yank-from-clipboard", false},
    {1, "undo", "undo", false},
    {2, "cmd", "shell-command", false},
    {2, "wexec", "win-exec", false},
    {2, "wcompile", "compile", false},
    {2, "shell", "shell-window", false},
    {3, "search", "string-search", false},
    {3, "replace", "string-search-replace", false},
    {3, "searchb", "search-backward", false},
    {3, "searchf", "search-forward", false},
    {3, "egrep", "egrep", false},
    {4, "dired", "win-dired", true},
    {4, "dir2", "win-list-buffers", false},
    {4, "onewin", "delete-other-windows", false},
    {4, "splitwin", "split-window-vertically", false},
    {4, "dir", "switch-to-buffer", true},
    {5, "goto", "goto-line", false},
    {5, "top", "beginning-of-buffer", false},
    {5, "bottom", "end-of-buffer", false},
    {6, "start", "start-kbd-macro", false},
    {6, "stop", "end-kbd-macro", false},
    {6, "play", "call-last-kbd-macro", false},
    {6, "macros", "pop-and-execute-kbd-macro", false},
    {7, "right", "shift-region-right", false},
    {7, "left", "shift-region-left", false},
    {7, "fillreg", "fill-region-as-paragraph", false},
    {7, "fillpar", "fill-paragraph", false},
    {8, "setbk", "set-bookmark", false},
    {8, "gotobk", "goto-bookmark", true},
    {9, "mail", "mail", false},
    {9, "fsave2", "save-all-buffers", false},
    {10, "menu", "popup-menu", true},
    {11, "stripreg", "strip-trailing-blanks-in-region", false},
    {12, "help", "windows-help", false},
};
// Other files reach the table through a bare pointer and loop up to the constant in the header, so
// a row added here without raising it would be missed, and a row removed would be read past the
// end.
static_assert(std::size(kCatalogue) == TOOLBAR_CATALOGUE_SIZE);

ToolbarState& tb() { return ed().menus.toolbar; }

// The catalogue entry whose command is the one at table index `index`.
int catalogue_entry(int index) {
  // Matches through the command table instead of comparing names. The result -1 means that the
  // command has no button, which callers test before using it as an index.
  for (int i = 0; i < TOOLBAR_CATALOGUE_SIZE; ++i)
    if (same_command(command_find(kCatalogue[i].command), index)) return i;
  return -1;
}

// The buttons whose command asks for a text in the argument dialog.
bool is_argument_command(std::string_view command) {
  for (std::string_view c : {"shell-command", "win-exec", "compile", "egrep", "goto-line", "set-bookmark"})
    if (c == command) return true;
  return false;
}

void show_now() {
  ToolbarState& t = tb();
  // A hidden toolbar is passed on with an empty list, so no positions are worked out for it.
  ed().fe().toolbar_show(t.shown, t.shown ? toolbar_views() : std::vector<ToolbarButtonView>());
  toolbar_customize_refill();
  // The menu's check mark follows, once there is a menu; a start-up file
  // adding buttons one line at a time does not rebuild it for each.
  const bool flipped = t.shown != t.shownInMenu;
  // Recorded even when there is no menu to rebuild, so that the next call compares with the latest
  // state and not an old one.
  t.shownInMenu = t.shown;
  if (flipped && ed().menus.bar.highestDynamic != 0) rebuild_menu();
}

// Shows the toolbar as it is defined now. A script does not show it while
// the settings read at start kept it off (a saved definition ends by
// showing it).
void show(int flags) {
  ToolbarState& t = tb();
  // A script running while the setting is 0 stores false here, whereas a call without FF_EVAL
  // shows the toolbar whatever the setting says.
  t.shown = !(flags & FF_EVAL) || ed().window.toolbar != 0;
  show_now();
  if (!ed().fe().has_toolbar() && !(flags & FF_EVAL)) echo_message("The toolbar shows only in the window.");
}

void hide() {
  tb().shown = false;
  show_now();
}

// Leaves `shown` alone, so the caller must settle it: a toolbar that is shown without a definition
// displays the whole catalogue. A gap of -1 means that no button or space has been placed yet.
void forget_definition() {
  ToolbarState& t = tb();
  t.custom = false;
  t.buttons.clear();
  t.gap = -1;
}

}  // namespace

const ToolbarEntry* toolbar_catalogue() { return kCatalogue; }

std::vector<ToolbarButton> toolbar_buttons() {
  const ToolbarState& t = tb();
  // The definition is returned even while the toolbar is hidden; callers that care about
  // visibility test `shown` themselves.
  if (t.custom) return t.buttons;
  std::vector<ToolbarButton> all;
  for (int i = 0; i < TOOLBAR_CATALOGUE_SIZE; ++i) all.push_back({i, kCatalogue[i].group});
  return all;
}

std::vector<ToolbarButtonView> toolbar_views() {
  std::vector<ToolbarButtonView> views;
  const std::vector<ToolbarButton> buttons = toolbar_buttons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    const ToolbarEntry& e = kCatalogue[buttons[i].entry];
    // The position in the row counts the buttons to the left and the group adds the gaps.
    // "markbuf" in the default toolbar is at position 5 in group 1, so it starts at 1 * 10 + 24 *
    // 5 + 2 = 132 pixels.
    const int left = buttons[i].group * TOOLBAR_GROUP_GAP + TOOLBAR_BUTTON_WIDTH * static_cast<int>(i) + 2;
    views.push_back({std::string(e.picture), std::string(e.command), left, e.actOnPress});
  }
  return views;
}

int show_toolbar(int flags, int n) {
  show(flags);
  return TRUE;
}

int hide_toolbar(int flags, int n) {
  hide();
  return TRUE;
}

int default_toolbar(int flags, int n) {
  // Dropping the definition is enough to get the default back, because toolbar_buttons then falls
  // back to the catalogue.
  forget_definition();
  show(flags);
  return TRUE;
}

int clear_toolbar(int flags, int n) {
  forget_definition();
  // Hiding matters for what comes next: add_to_toolbar refuses while an undefined toolbar is
  // shown, so a new definition can be started once this has run. With FF_RAND only the definition
  // goes and the display is not refreshed.
  if (!(flags & FF_RAND)) hide();
  return TRUE;
}

int add_to_toolbar(int flags, int n) {
  int index = -1;
  std::string typed;
  const int status = read_command_index(index, typed);
  if (status != TRUE) return status;
  ToolbarState& t = tb();
  // Without a definition a shown toolbar is the default one, which cannot be extended. When it is
  // hidden, the first button added starts a new definition.
  if (!t.custom && t.shown) {
    if (!(flags & FF_EVAL)) menu_report(flags, "Can't modify default toobar.");
    return FALSE;
  }
  const int entry = catalogue_entry(index);
  if (entry < 0) {
    menu_report(flags, "Command [%s] not supported within toolbar.", {typed});
    return FALSE;
  }
  // Keeps each entry at most once in a definition; remove_from_toolbar relies on this when it
  // erases just the first match.
  if (t.custom && std::any_of(t.buttons.begin(), t.buttons.end(), [entry](const ToolbarButton& b) { return b.entry == entry; })) {
    menu_report(flags, "Button already in toolbar.");
    return FALSE;
  }
  t.custom = true;
  // Groups never decrease from left to right here. After a button in group 0, one added space
  // raises the gap to 1, so the next button gets max(1, 0) = 1 and is drawn 10 pixels further
  // right; buttons after it stay in group 1 until another space is added.
  const int group = std::max(t.gap, t.buttons.empty() ? 0 : t.buttons.back().group);
  t.gap = group;
  t.buttons.push_back({entry, group});
  show(flags);
  return TRUE;
}

int remove_from_toolbar(int flags, int n) {
  int index = -1;
  std::string typed;
  const int status = read_command_index(index, typed);
  if (status != TRUE) return status;
  ToolbarState& t = tb();
  if (!t.custom) {
    menu_report(flags, "Can't remove buttons from %s toolbar.", {t.shown ? "default" : "empty"});
    return FALSE;
  }
  const int entry = catalogue_entry(index);
  auto at = std::find_if(t.buttons.begin(), t.buttons.end(), [entry](const ToolbarButton& b) { return b.entry == entry; });
  if (entry < 0 || at == t.buttons.end()) {
    menu_report(flags, "Button not in toolbar.");
    return FALSE;
  }
  // The other buttons keep their group numbers, so the gaps between them survive the removal.
  t.buttons.erase(at);
  // An empty definition must not stay on screen, since without one the full catalogue would
  // appear. FF_RAND is masked out so that clear_toolbar does hide the toolbar.
  if (t.buttons.empty()) return clear_toolbar(flags & ~FF_RAND, n);
  show(flags);
  return TRUE;
}

int add_space_to_toolbar(int flags, int n) {
  ToolbarState& t = tb();
  if (!t.custom) return FALSE;
  // Nothing is redrawn, as a space shows only once a button follows it. Two calls in a row widen
  // the gap by two groups, or 20 pixels.
  t.gap = t.gap < 0 ? 1 : t.gap + 1;
  return TRUE;
}

void toolbar_start() {
  // Sets the state directly instead of calling show, so a front end without a toolbar gives no
  // message at start.
  tb().shown = ed().window.toolbar != 0;
  show_now();
}

int toolbar_setting() { return tb().shown ? 1 : 0; }

int toolbar_press(int index) {
  Editor& e = ed();
  const std::vector<ToolbarButton> buttons = toolbar_buttons();
  // The index refers to the list as it is now, so a press that arrives after the toolbar was
  // hidden or shortened is dropped.
  if (!tb().shown || index < 0 || index >= static_cast<int>(buttons.size())) return FALSE;
  const std::string_view command = kCatalogue[buttons[static_cast<size_t>(index)].entry].command;
  // The button that ends a macro is exempt, or a recording could not be stopped from the toolbar.
  if (command != "end-kbd-macro" && refused_while_recording(0)) return FALSE;
  // The commands picked out from here on are run directly, through a menu, a dialog or a repeated
  // search; whatever is left falls through to the input queue.
  if (command == "switch-to-buffer") return buffer_popup();
  if (command == "goto-bookmark") return bookmark_popup();
  if (is_argument_command(command)) return ask_argument(command, 0);
  if ((command == "search-forward" || command == "search-backward") && !e.search.pattern.empty()) {
    // Once there is a search string the button searches again at once.
    const int status = command == "search-forward" ? search_forward(FF_RAND, 1) : search_backward(FF_RAND, 1);
    if (status != TRUE) beep();
    return status;
  }
  // Queued rather than called, so the command runs after this function has returned, and TRUE says
  // only that it was queued.
  queue_command(KEXTEND, command);
  return TRUE;
}

}  // namespace quern
