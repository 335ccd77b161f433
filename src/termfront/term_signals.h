// Signals around the terminal: a fatal signal puts the terminal back before
// the process dies, and SIGWINCH wakes poll() through a pipe. SIGHUP and
// SIGTERM wake it too: the editor then saves what it can and ends (a second
// one ends it at once).
#pragma once
#include <termios.h>

#include <string>
#include <string_view>

namespace quern {

// `original` is the tty state to put back, `reset` the bytes that undo what
// we turned on (alternate screen, paste and focus reports).
bool install_term_signals(const termios& original, std::string_view reset, std::string& error);
void remove_term_signals();
// Readable after a SIGWINCH.
int resize_signal_fd();
// Empties the pipe; true when the terminal was resized since the last call.
bool take_resize_signal();
// SIGHUP or SIGTERM when one came (the terminal is already put back), else 0.
int termination_signal();

}  // namespace quern
