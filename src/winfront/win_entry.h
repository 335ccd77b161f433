// The one door into the window module (quern-window.so), which wqrn loads
// only when it starts a window: plain C types, so that neither side needs
// the other's headers.
#pragma once

// The file name of the module and the name of its entry.
#define QUERN_WINDOW_MODULE "quern-window.so"
#define QUERN_WINDOW_ENTRY "quern_window_run"

// What the entry returns when no window could be opened (it has said why on
// stderr); the caller then runs the editor in the terminal.
constexpr int QUERN_NO_WINDOW = -1;

// Runs the editor in a window with the command-line words (without the
// program name); the exit status, or QUERN_NO_WINDOW.
extern "C" int quern_window_run(int count, const char* const* words);
using QuernWindowEntry = int (*)(int count, const char* const* words);
