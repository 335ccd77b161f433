// The popup menu of commands: a table of up to 100 entries that the user fills,
// shown by the front end at the pointer. A choice runs its command as a
// queued command, so that it takes the same road as a menu item.
#include "frontend/popup_menu.h"

#include <array>
#include <cctype>

#include "core/editor.h"
#include "core/status.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "display/display.h"
#include "frontend/input_queue.h"
#include "frontend/menu_common.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// The default contents; "" is a separator.
constexpr std::array<std::string_view, 6> kDefaultPopup = {
    "undo", "kill-region-to-clipboard", "copy-region-to-clipboard", "yank-from-clipboard", "", "kill-current-buffer",
};

void fill_default(PopupState& p) {
  p.entries.clear();
  for (std::string_view name : kDefaultPopup) p.entries.push_back(name.empty() ? POPUP_SEPARATOR : command_find(name));
  p.isDefault = true;
  p.filled = true;
}

// Puts `slot` into the first empty slot.
int append_slot(int flags, int slot) {
  PopupState& p = popup_state();
  if (static_cast<int>(p.entries.size()) >= POPUP_SLOTS) {
    message_box("Popup menu is full!", false);
    return (flags & FF_EVAL) ? TRUE : FALSE;
  }
  p.entries.push_back(slot);
  p.isDefault = false;
  return TRUE;
}

}  // namespace

PopupState& popup_state() {
  PopupState& p = ed().menus.popup;
  if (!p.filled) fill_default(p);
  return p;
}

std::vector<std::string> popup_items() {
  std::vector<std::string> items;
  for (int slot : popup_state().entries) items.emplace_back(slot == POPUP_SEPARATOR ? "" : command_label(slot));
  return items;
}

int popup_menu(int flags, int n) {
  Editor& e = ed();
  if (e.echo.answersFromQueue) return TRUE;
  // The press that opened the menu has no release to wait for.
  e.mouse.reset_drag();
  PopupState& p = popup_state();
  const std::vector<std::string> items = popup_items();
  if (items.empty()) {
    message_box(format_message("Popup is empty; try '%s' or '%s'", {"default-popup", "add-to-popup"}), false);
    return FALSE;
  }
  if (!e.fe().has_popup_menu()) return cmd_not_available(flags, n);
  if (p.isDefault) {
    echo_message("Hint: see 'apropos popup' for customization...");
    e.dispatch.echoState = 2;
  }
  // The hint shows while the menu is up, and the caret is at the dot (a
  // menu without a pointer opens there).
  update();
  echo_redraw();
  e.fe().flush();
  const int chosen = e.fe().popup_menu(items, p.button == PopupButton::Right);
  if (chosen < 0) return TRUE;
  return popup_choose(chosen);
}

int popup_choose(int slot) {
  const PopupState& p = popup_state();
  if (slot < 0 || slot >= static_cast<int>(p.entries.size()) || p.entries[static_cast<size_t>(slot)] == POPUP_SEPARATOR) {
    beep();
    echo_message("Internal error from popup %d!", {slot});
    return FALSE;
  }
  queue_command_first(KEXTENDMENU, command_label(p.entries[static_cast<size_t>(slot)]));
  return TRUE;
}

int add_to_popup(int flags, int n) {
  int index = -1;
  std::string typed;
  const int status = read_command_index(index, typed);
  if (status != TRUE) return status;
  return append_slot(flags, index);
}

int add_separator_to_popup(int flags, int n) { return append_slot(flags, POPUP_SEPARATOR); }

int remove_from_popup(int flags, int n) {
  int index = -1;
  std::string typed;
  const int status = read_command_index(index, typed);
  if (status != TRUE) return status;
  PopupState& p = popup_state();
  for (size_t i = 0; i < p.entries.size(); ++i) {
    if (p.entries[i] == POPUP_SEPARATOR || !same_command(p.entries[i], index)) continue;
    echo_message("Removed '%s' from popup", {typed});
    p.entries.erase(p.entries.begin() + static_cast<std::ptrdiff_t>(i));
    p.isDefault = false;
    return TRUE;
  }
  return FALSE;
}

int clear_popup(int flags, int n) {
  PopupState& p = popup_state();
  p.entries.clear();
  p.isDefault = false;
  return TRUE;
}

int default_popup(int flags, int n) {
  fill_default(ed().menus.popup);
  return TRUE;
}

int set_popup_button(int flags, int n) {
  PopupState& p = popup_state();
  for (;;) {
    const char* now = p.button == PopupButton::Left ? "left" : p.button == PopupButton::Right ? "right" : "no";
    std::string answer;
    const int status = read_string("Popup menu on %s button (l=left/r=right/0=disable): ", answer, 3, {now});
    if (status == PROMPT_ABORTED) return ABORT;
    const char c = answer.size() == 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(answer[0]))) : 0;
    if (c == 'l' || c == 'r') {
      p.button = c == 'l' ? PopupButton::Left : PopupButton::Right;
      return TRUE;
    }
    if (c == '0') {
      p.button = PopupButton::None;
      echo_message("Mouse-activated popup disabled.");
      return TRUE;
    }
    // A wrong answer from a script cannot be typed again.
    if (flags & FF_EVAL || ed().echo.answersFromQueue) return FALSE;
    beep();
  }
}

}  // namespace quern
