// Window states: snapshots of the window layout kept in 36 registers and in
// .win files, and the keeper that puts a layout back after a command.
#pragma once
#include <string>
#include <vector>

#include "core/editor.h"

namespace quern {

// The register slot of a register character: "0".."9" 0..9, letters of
// either case 10..35; -1 for anything else.
int window_state_slot(int c);

// The layout as entries, from the top window down; with `forFile`, also one
// entry (not shown) for each visited buffer that is in no window.
std::vector<WindowStateEntry> layout_capture(bool forFile);
// Rebuilds the layout from `entries` (line numbers and offsets clamped to
// the buffers as they are now). FALSE with the old layout kept when no
// window could be made.
int layout_restore(const std::vector<WindowStateEntry>& entries, bool killScratch);

// Keeps the layout of its creation and puts it back when it is destroyed,
// if the windows changed meanwhile; the current window keeps the point it
// has at that time.
class LayoutKeeper {
 public:
  LayoutKeeper();
  ~LayoutKeeper();
  LayoutKeeper(const LayoutKeeper&) = delete;
  LayoutKeeper& operator=(const LayoutKeeper&) = delete;

 private:
  std::vector<WindowStateEntry> saved_;
};

// The .win file: every register written; read back into registers.
// The default name of a .win file: the last one used, else wqrn.win in the home directory.
std::string window_state_default_file();
// Writes every register that holds entries of existing buffers; the number
// of lines written, or -1 after a write error (reported).
int window_state_write(const std::string& path);
// Reads a .win file into the registers it names and makes sure a buffer
// exists for every file; the slot to restore (-1 when nothing usable was read).
int window_state_read(const std::string& path);

int save_window_state(int flags, int n);
int restore_window_state(int flags, int n);
int save_window_state_to_file(int flags, int n);
int restore_window_state_from_file(int flags, int n);

}  // namespace quern
