// The function list: every command name in a list; choosing one shows its
// description.
#include <string>
#include <vector>

#include "core/editor.h"
#include "core/status.h"
#include "dispatch/command_table.h"
#include "display/display.h"
#include "frontend/command_dialogs.h"
#include "minibuffer/echo.h"
#include "minibuffer/help.h"

namespace quern {
namespace {

// What the function-name buffer holds at most.
constexpr size_t FUNCTION_NAME_MAX = 127;

}  // namespace

std::vector<std::string> function_list_names() {
  std::vector<std::string> names;
  const CommandEntry* table = command_table();
  for (int i = 0; i < COMMAND_COUNT; ++i)
    if (!table[i].name.starts_with('%')) names.emplace_back(table[i].name);
  return names;
}

int function_list_dialog() {
  if (!ed().fe().function_list_open(function_list_names())) {
    message_box("Unable to create dialog!", false);
    return FALSE;
  }
  return TRUE;
}

int function_list_choose(std::string_view name) {
  ed().prompt.functionName = std::string(name.substr(0, FUNCTION_NAME_MAX));
  const int status = describe_function(FF_RAND | FF_MENU, 1);
  update();
  return status;
}

}  // namespace quern
