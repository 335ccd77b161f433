// The toolbar customisation dialog: the catalogue buttons not yet chosen, the
// chosen ones with their gaps, and the buttons that change the choice or
// write it into the startup file.
#include <algorithm>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/status.h"
#include "display/display.h"
#include "edit/insdel.h"
#include "edit/motion.h"
#include "external/command_answers.h"
#include "files/visit.h"
#include "frontend/command_dialogs.h"
#include "frontend/menu_common.h"
#include "frontend/toolbar.h"
#include "minibuffer/echo.h"
#include "startup/eval.h"

namespace quern {
namespace {

constexpr std::string_view SPACE_ENTRY = "<space>";

ToolbarState& tb() { return ed().menus.toolbar; }

// The buttons the toolbar has: none while no toolbar shows and none is
// defined.
std::vector<ToolbarButton> chosen_buttons() {
  const ToolbarState& t = tb();
  if (t.custom || t.shown) return toolbar_buttons();
  return {};
}

std::string command_of(const ToolbarButton& b) { return std::string(toolbar_catalogue()[b.entry].command); }

// A row of the "In Toolbar" list: a button, or a gap before it (a gap of
// several steps is as many rows).
struct ToolbarRow {
  size_t index;  // of the button, or of the one that follows the gap
  bool gap;
};

std::vector<ToolbarRow> toolbar_rows(const std::vector<ToolbarButton>& buttons) {
  std::vector<ToolbarRow> rows;
  for (size_t k = 0; k < buttons.size(); ++k) {
    if (k > 0)
      for (int g = buttons[k - 1].group; g < buttons[k].group; ++g) rows.push_back({k, true});
    rows.push_back({k, false});
  }
  return rows;
}

// Every button from `index` on moves one group to the left.
int remove_gap(size_t index) {
  ToolbarState& t = tb();
  if (!t.custom || index >= t.buttons.size()) return FALSE;
  for (size_t k = index; k < t.buttons.size(); ++k) --t.buttons[k].group;
  if (t.gap > 0) --t.gap;
  return show_toolbar(FF_MENU, 1);
}

int add_row(int row) {
  const std::vector<std::string> available = toolbar_custom_view().available;
  if (row < 0 || row >= static_cast<int>(available.size())) return FALSE;
  return run_with_answers(add_to_toolbar, {available[static_cast<size_t>(row)]}, FF_MENU);
}

int remove_row(int row) {
  const std::vector<ToolbarButton> buttons = chosen_buttons();
  const std::vector<ToolbarRow> rows = toolbar_rows(buttons);
  if (row < 0 || row >= static_cast<int>(rows.size())) return FALSE;
  const ToolbarRow& r = rows[static_cast<size_t>(row)];
  if (r.gap) return remove_gap(r.index);
  return run_with_answers(remove_from_toolbar, {command_of(buttons[r.index])}, FF_MENU);
}

// The lines that make the toolbar again when the startup file runs. A gap
// of several steps gets as many spaces, so that it reads back as it was.
std::string definition_lines() {
  const std::vector<ToolbarButton>& buttons = tb().buttons;
  std::string text = "; Begin customized Quern toolbar \n";
  text += "if !DOS (clear-toolbar)\n";
  for (const ToolbarRow& r : toolbar_rows(buttons))
    text += r.gap ? "if !DOS (add-space-to-toolbar)\n" : "if !DOS (add-to-toolbar '" + command_of(buttons[r.index]) + ")\n";
  text += "if !DOS (show-toolbar)\n";
  text += "; End customized Quern toolbar \n";
  return text;
}

std::string startup_file_path() {
  const StartupState& s = ed().startup;
  if (auto found = find_startup_file(s.homeDir, s.programDir)) return *found;
  std::string path = s.homeDir;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "quern.st";
}

}  // namespace

ToolbarCustomView toolbar_custom_view() {
  ToolbarCustomView view;
  const std::vector<ToolbarButton> buttons = chosen_buttons();
  for (int i = 0; i < TOOLBAR_CATALOGUE_SIZE; ++i)
    if (std::none_of(buttons.begin(), buttons.end(), [i](const ToolbarButton& b) { return b.entry == i; }))
      view.available.emplace_back(toolbar_catalogue()[i].command);
  for (const ToolbarRow& r : toolbar_rows(buttons))
    view.inToolbar.push_back(r.gap ? std::string(SPACE_ENTRY) : command_of(buttons[r.index]));
  return view;
}

int toolbar_customize() {
  MenuDialogState& d = ed().menus.dialogs;
  if (!ed().fe().toolbar_customize_open(toolbar_custom_view())) {
    d.customizeOpen = false;
    message_box("Unable to create dialog!", false);
    return FALSE;
  }
  d.customizeOpen = true;
  return TRUE;
}

void toolbar_customize_refill() {
  if (ed().menus.dialogs.customizeOpen) ed().fe().toolbar_customize_fill(toolbar_custom_view());
}

int toolbar_customize_action(const ToolbarCustomAction& a) {
  MenuDialogState& d = ed().menus.dialogs;
  if (!d.customizeOpen) return FALSE;
  int status = FALSE;
  switch (a.kind) {
    case ToolbarCustomAction::Add: status = add_row(a.row); break;
    case ToolbarCustomAction::Remove: status = remove_row(a.row); break;
    case ToolbarCustomAction::Space: status = add_space_to_toolbar(FF_MENU, 1); break;
    case ToolbarCustomAction::Clear: status = clear_toolbar(FF_MENU, 1); break;
    case ToolbarCustomAction::Default: status = default_toolbar(FF_MENU, 1); break;
    case ToolbarCustomAction::Save: status = save_toolbar_definition(FF_MENU); break;
    case ToolbarCustomAction::Close:
      d.customizeOpen = false;
      ed().fe().toolbar_customize_close();
      return TRUE;
  }
  if (status != TRUE) beep();
  toolbar_customize_refill();
  return status;
}

int save_toolbar_definition(int flags) {
  if (!tb().custom) {
    menu_report(flags, "No toolbar defined.");
    return FALSE;
  }
  const std::string path = startup_file_path();
  if (visit_file(path, flags) != TRUE) return FALSE;
  Buffer* bp = ed().text.curbp;
  end_of_buffer(FF_RAND, 1);
  // An empty line before the definition and one after it.
  const Line* last = bp->headerLine->prev;
  const bool endsEmpty = last == bp->headerLine || last->used == 0;
  if (insert_string((endsEmpty ? "\n" : "\n\n") + definition_lines(), 1) != TRUE) return FALSE;
  update();
  menu_report(flags, "Use write-file for %s to save toolbar definition.", {bp->fileName});
  return TRUE;
}

}  // namespace quern
