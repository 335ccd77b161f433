// The help commands: what a key does, the bindings, commands by word, and
// the description of a command from the function list file.
#pragma once

namespace quern {

int help_help(int flags, int n);
int describe_key_briefly(int flags, int n);
int describe_bindings(int flags, int n);
int apropos(int flags, int n);
int windows_help(int flags, int n);
int list_key_names(int flags, int n);
int velm_version(int flags, int n);
int describe_function(int flags, int n);

}  // namespace quern
