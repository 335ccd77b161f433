// Loading the window module, which holds everything that needs Qt.
#pragma once
#include <string>
#include <vector>

namespace quern {

// Loads the module and runs the editor in a window: the exit status, or
// QUERN_NO_WINDOW when the module could not be loaded or no window opened
// (it has said why on stderr).
int run_window_module(const std::vector<std::string>& words);

}  // namespace quern
