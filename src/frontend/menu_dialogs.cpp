// The items that open the window system's file chooser before their
// command, and the requests of the find dialog.
#include <algorithm>
#include <string>
#include <vector>

#include "core/editor.h"
#include "core/status.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "dispatch/macro.h"
#include "display/window.h"
#include "edit/motion.h"
#include "display/window_states.h"
#include "files/recover.h"
#include "files/save.h"
#include "files/visit.h"
#include "files/filename.h"
#include "frontend/input_queue.h"
#include "frontend/menu_bar.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"
#include "search/replace.h"
#include "search/search_commands.h"

namespace quern {
namespace {

struct FileItem {
  int id;
  bool save;
  std::string_view title;
  std::string_view filter;   // "" for the extension filters
  CommandFn command;
  int flags;
  bool recent;               // the file goes on the recent list
};

constexpr FileItem kFileItems[] = {
    {MID_FIND_FILE, false, "", "", find_file, FF_MENU, true},
    {MID_FIND_FILE_OTHER, false, "", "", find_file_other_window, FF_MENU, true},
    {MID_INSERT_FILE, false, "", "", insert_file, FF_MENU, false},
    {MID_RECOVER, false, "", "", recover_file, FF_MENU, false},
    {MID_WRITE_FILE, true, "", "", write_file, FF_MENU, false},
    {MID_LOAD_MACROS, false, "Load Macros", "Macro Definitions (*.mac)", load_kbd_macros, FF_MENU, false},
    {MID_SAVE_MACROS, true, "Save Macros", "Macro Definitions (*.mac)", save_kbd_macros, FF_MENU, false},
    {MID_LOAD_WINDOW_STATE, false, "Load Window State", "Window State (*.win)", restore_window_state_from_file,
     FF_MENU, false},
    {MID_SAVE_WINDOW_STATE, true, "Save Window State", "Window State (*.win)", save_window_state_to_file, FF_MENU,
     false},
};

const FileItem* file_item(int id) {
  for (const FileItem& f : kFileItems)
    if (f.id == id) return &f;
  return nullptr;
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string file_part(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The known extensions as one filter, then every file.
std::vector<std::string> extension_filters() {
  std::vector<std::string> seen;
  std::string patterns;
  for (const auto& group : ed().extensions.groups)
    for (const std::string& ext : group) {
      if (std::find(seen.begin(), seen.end(), ext) != seen.end()) continue;
      seen.push_back(ext);
      patterns += (patterns.empty() ? "*." : " *.") + ext;
    }
  std::vector<std::string> filters;
  if (!patterns.empty()) filters.push_back("Known files (" + patterns + ")");
  filters.push_back("All files (*)");
  return filters;
}

FileDialogRequest request_for(const FileItem& f) {
  FileDialogRequest r;
  r.save = f.save;
  r.title = std::string(f.title);
  r.filters = f.filter.empty() ? extension_filters() : std::vector<std::string>{std::string(f.filter)};
  switch (f.id) {
    case MID_FIND_FILE: case MID_FIND_FILE_OTHER: case MID_INSERT_FILE: r.directory = current_directory(); break;
    case MID_WRITE_FILE:
      r.directory = directory_of(ed().text.curbp->fileName);
      r.name = file_part(ed().text.curbp->fileName);
      break;
    case MID_LOAD_MACROS: case MID_SAVE_MACROS: {
      const std::string& last = ed().macro.lastFile;
      const std::string home = ed().startup.homeDir;
      r.directory = last.empty() ? home : directory_of(last);
      r.name = last.empty() ? "wqrn.mac" : file_part(last);
      break;
    }
    case MID_LOAD_WINDOW_STATE: case MID_SAVE_WINDOW_STATE: {
      const std::string file = window_state_default_file();
      r.directory = directory_of(file);
      r.name = file_part(file);
      break;
    }
    default: break;
  }
  return r;
}

// One search in the dialog's direction. A match that is empty where the dot
// is would be found there again and again: the search then starts one
// character further on.
int find_step(bool backward) {
  EditorWindow* wp = ed().text.curwp;
  Line* const line = wp->dotLine;
  const int32_t offset = wp->dotOffset;
  auto search = [backward] { return backward ? search_backward(FF_RAND, 1) : search_forward(FF_RAND, 1); };
  int status = search();
  if (status != TRUE || wp->dotLine != line || wp->dotOffset != offset) return status;
  if ((backward ? backward_char(FF_RAND, 1) : forward_char(FF_RAND, 1)) != TRUE) return FALSE;
  status = search();
  // Nothing further on: the dot stays where the dialog found it last.
  if (status != TRUE) {
    wp->dotLine = line;
    wp->dotOffset = offset;
    wp->flags |= WF_MOVE;
  }
  return status;
}

MenuDialogState& dialogs() { return ed().menus.dialogs; }

bool at_found_match() {
  const MenuDialogState& d = dialogs();
  const EditorWindow* wp = ed().text.curwp;
  return d.foundWindow == wp && d.foundLine == wp->dotLine && d.foundOffset == wp->dotOffset &&
         d.foundPattern == ed().search.pattern;
}

void forget_found_match() { dialogs().foundWindow = nullptr; }

// The status of a search of the dialog; a match found is remembered.
int found(int status) {
  if (status != TRUE) {
    forget_found_match();
    beep();
    return status;
  }
  MenuDialogState& d = dialogs();
  const EditorWindow* wp = ed().text.curwp;
  d.foundWindow = wp;
  d.foundLine = wp->dotLine;
  d.foundOffset = wp->dotOffset;
  d.foundPattern = ed().search.pattern;
  return status;
}

}  // namespace

int menu_file_dialog(int id) {
  const FileItem* f = file_item(id);
  if (!f) return FALSE;
  Editor& e = ed();
  const std::string name(command_name(f->command));
  // Without a chooser the command asks in the echo line, as typed.
  if (!e.fe().has_dialogs()) {
    queue_command(KEXTENDMENU, name);
    return TRUE;
  }
  std::string path;
  e.echo.modalBoxUp = true;
  const bool chosen = e.fe().choose_file(request_for(*f), path);
  e.echo.modalBoxUp = false;
  if (!chosen || path.empty()) return TRUE;
  if (id == MID_LOAD_WINDOW_STATE || id == MID_SAVE_WINDOW_STATE) e.display.states.lastFile = path;
  int status;
  {
    PromptDefaultsOff noDefaults;
    e.prompt.presetFileAnswer = path;
    e.prompt.hasPresetFileAnswer = true;
    status = f->command(f->flags, 1);
    // A command that asked for no file leaves the answer to no one.
    e.prompt.hasPresetFileAnswer = false;
  }
  if (f->recent && status == TRUE) add_recent_file(path);
  return status;
}

int find_dialog_request(const FindRequest& request) {
  SearchState& s = ed().search;
  if (request.find.empty()) return FALSE;
  // A new text starts a new search: the last match was of another one.
  if (s.pattern != request.find) s.lastMatchLength = 0;
  s.pattern = request.find;
  s.replacement = request.replace;
  if (request.kind != FindRequest::FindNext) {
    const bool atMatch = at_found_match();
    // Without a match at the dot, Replace first finds one.
    if (!atMatch && request.kind == FindRequest::Replace) return found(find_step(request.backward));
    // A match found searching forward ends at the dot: the replacing starts
    // where it begins.
    EditorWindow* wp = ed().text.curwp;
    const int64_t length = s.regexOverride ? s.lastMatchLength : static_cast<int64_t>(request.find.size());
    if (atMatch && !request.backward && length > 0 && wp->dotOffset >= length)
      wp->dotOffset -= static_cast<int32_t>(length);
    forget_found_match();
    if (request.kind == FindRequest::ReplaceAll) return replace_string(FF_RAND | FF_MENU, 0);
    const int status = replace_string(FF_RAND | FF_MENU, 1);
    if (status != TRUE) return status;
  }
  return found(find_step(request.backward));
}

}  // namespace quern
