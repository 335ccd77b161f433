// Loading the window module, which holds everything that needs Qt.
#pragma once
#include <string>
#include <vector>

namespace quern {

// The places the module is looked for, in order: beside the running
// program, then where it is installed. Never the current directory, never a
// place taken from the environment.
std::vector<std::string> window_module_places();

// Loads the module and runs the editor in a window: the exit status, or
// QUERN_NO_WINDOW when the module could not be loaded or no window opened
// (it has said why on stderr).
int run_window_module(const std::vector<std::string>& words);

}  // namespace quern
