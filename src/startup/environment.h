// The editor's variables taken from the environment (the programs it runs)
// and the "*environment*" list that shows them.
#pragma once
#include "startup/startup_state.h"

namespace quern {

// The variables, taken from the environment the first time they are asked for.
EditorVariables& editor_variables();

int show_env(int flags, int n);
int set_env(int flags, int n);
int set_yarrow(int flags, int n);
// After each command: a shown "*environment*" follows the variables and the
// current directory.
void environment_refresh();

}  // namespace quern
