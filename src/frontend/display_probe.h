// Whether a window system answers: decided before any window code is loaded.
#pragma once
#include <string>

namespace quern {

// An X display on this machine answers on its socket; one on another host is
// taken on trust.
bool x_display_answers(const char* display);
// The Wayland socket named by `name` (relative to XDG_RUNTIME_DIR) exists.
bool wayland_answers(const char* name);
// True when a window system is there to open a window on.
bool display_available();

}  // namespace quern
