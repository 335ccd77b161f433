// The table of the 341 named commands.
#pragma once
#include <string_view>

#include "core/status.h"

namespace quern {

struct CommandEntry {
  std::string_view name;
  CommandFn fn;  // null for the four names that stand for prefix maps
};

constexpr int COMMAND_COUNT = 341;

const CommandEntry* command_table();
// Index of `name`, or -1; with `nearest`, the index of the greatest name below it.
int command_find(std::string_view name, bool nearest = false);
CommandFn command_by_name(std::string_view name);
// The first name in table order bound to `fn`, or an empty view.
std::string_view command_name(CommandFn fn);

// Commands bound to keys that have no name of their own, by the internal
// name the initial bindings use for them (they all begin with "~").
CommandFn unnamed_command(std::string_view name);
// The internal name of such a command, or an empty view.
std::string_view unnamed_command_name(CommandFn fn);

// The shared stand-in for commands that are not available yet.
int cmd_not_available(int flags, int n);
// A command that only returns TRUE (%-zzzzz, bound to krefresh).
int cmd_nothing(int flags, int n);

}  // namespace quern
