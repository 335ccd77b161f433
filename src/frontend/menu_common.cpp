// Shared by the popup menu and the toolbar commands.
#include "frontend/menu_common.h"

#include "core/editor.h"
#include "core/status.h"
#include "dispatch/command_table.h"
#include "minibuffer/prompt.h"

namespace quern {

int read_command_index(int& index, std::string& typed) {
  typed.clear();
  const int status = read_string_completing("Function: ", typed, 128,
                                            COMPLETE_COMMAND | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
  if (status == PROMPT_ABORTED) return ABORT;
  if (status != PROMPT_ANSWERED || typed.empty()) return FALSE;
  std::string name = typed;
  // Only A to Z are folded, so "Find-File" is looked up as "find-file"; `typed` keeps the user's
  // spelling for messages.
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  index = command_find(name);
  // The names of the prefix maps run nothing.
  if (index < 0 || !command_table()[index].fn) {
    echo_message("[No matching function: %s]", {typed});
    return FALSE;
  }
  return TRUE;
}

std::string_view command_label(int index) {
  const CommandEntry& e = command_table()[index];
  // The entry's own name is the fallback when its function yields no name, so two entries for one
  // function show the same label.
  const std::string_view first = command_name(e.fn);
  return first.empty() ? e.name : first;
}

bool same_command(int a, int b) {
  // Equal indexes match before the table is read, so a negative index such as POPUP_SEPARATOR
  // equals only itself and never reaches the lookup.
  if (a == b) return true;
  if (a < 0 || b < 0) return false;
  const CommandFn fa = command_table()[a].fn;
  // Two names of one function count as the same command; two entries without a function do not.
  return fa && fa == command_table()[b].fn;
}

void menu_report(int flags, std::string_view format, std::initializer_list<MsgArg> args) {
  if (flags & FF_MENU)
    message_box(format_message(format, args), false);
  else
    echo_message(format, args);
}

bool refused_while_recording(int flags) {
  if (!ed().dispatch.macroDefining) return false;
  menu_report(flags, "Not inside macro definition.");
  return true;
}

}  // namespace quern
