// Binding keys to commands, and running commands by name.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/keymap.h"

namespace quern {

int global_set_key(int flags, int n);
int local_set_key(int flags, int n);
int global_unset_key(int flags, int n);
int local_unset_key(int flags, int n);
int define_key(int flags, int n);
int execute_extended_command(int flags, int n);
int extended_key_runner(int flags, int n);
int toggle_extended(int flags, int n);

int bind_key_interactive(KeyMap* map, std::string_view prompt, bool unset);
// The evaluator's binding: `name` is a command or a map name, empty to unset.
int bind_keys_by_name(KeyMap* map, std::string_view name, const std::vector<int>& keys);
// Reads the rest of a queued command once its kextend key was read: the
// name up to the blank. False when the name is too long for any command,
// after the whole of it was read.
bool read_queued_command_name(std::string& name);
// The command's status, or -1 when no command has that name.
int run_command_by_name(std::string_view name, int flags, int n);

}  // namespace quern
