// Copying and cutting the region to the desktop clipboard and pasting from
// it, through the kill buffer lent for one transfer.
#pragma once
#include <string>
#include <string_view>

namespace quern {

int copy_region_to_clipboard(int flags, int n);
int kill_region_to_clipboard(int flags, int n);
int yank_from_clipboard(int flags, int n);
int set_windows_clipboard_active(int flags, int n);

// The clipboard's text as a prompt takes it: its first line without the
// blanks around it, within the first 128 bytes. TRUE, or FALSE with the
// failure told.
int clipboard_text_for_prompt(std::string& out);
// The same of a UTF-8 text that came another way (a terminal's paste).
int prompt_line_from_utf8(std::string_view text, std::string& out);

// The pieces, for tests: the clipboard's form of a kill (CR LF line ends
// become LF, the text becomes UTF-8) and back (CR bytes dropped); the first
// line of a text as a prompt takes it.
std::string clipboard_from_kill(std::string_view kill);
bool kill_from_clipboard(std::string_view text, std::string& out);
std::string clipboard_prompt_line(std::string_view text);

}  // namespace quern
