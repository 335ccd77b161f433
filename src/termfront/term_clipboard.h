// The terminal's clipboard: the host terminal's through OSC 52, the desktop's
// through wl-copy/wl-paste, xclip or xsel when one is there, and a copy of our
// own that always holds the last text copied. Plain functions, no terminal.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quern {

// The escape sequence that asks the terminal to put `text` (UTF-8) on the
// system clipboard: OSC 52 with the text in base64, ended by BEL.
std::string osc52_sequence(std::string_view text);
std::string base64_encode(std::string_view bytes);

// The programs that copy to and paste from the desktop's clipboard, as
// argument lists; empty where there is none.
struct ClipboardHelpers {
  std::vector<std::string> copy;
  std::vector<std::string> paste;
};
// `wayland` and `display` are WAYLAND_DISPLAY and DISPLAY (null when unset);
// `find` gives the full path of a program found on PATH, else "".
ClipboardHelpers clipboard_helpers(const char* wayland, const char* display,
                                   const std::function<std::string(std::string_view)>& find);

// Runs a helper from its argument list (never a shell) with `input` on its
// stdin and, when `output` is given, its stdout collected there (at most
// `outputLimit` bytes). Gives up after `timeoutMs`, ending the helper, so
// that a helper that hangs never hangs the editor. True when it ended with 0.
bool run_clipboard_helper(const std::vector<std::string>& argv, std::string_view input, std::string* output,
                          int timeoutMs, size_t outputLimit = size_t{1} << 28);

}  // namespace quern
