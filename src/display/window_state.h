// State of the desktop window that the core keeps: the mouse drag of
// %-mouse, the mouse settings, the title, colours, font and cursor settings.
// Front ends read these; only the window front end shows most of them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quern {

struct EditorWindow;

struct MouseState {
  bool dragging = false;
  bool modeLineDrag = false;   // resizing windows by their mode line
  bool shiftDrag = false;      // kill instead of copy
  bool markSet = false;        // the mark went to the drag start
  bool moved = false;          // the dot moved during the drag
  EditorWindow* window = nullptr;  // where the drag started
  int startRow = 0;
  int startCol = 0;
  int lastRow = 0;
  int lastCol = 0;
  int autoScroll = 0;          // -1 up, +1 down, 0 none: the drag left the window
  int autoTicks = 0;           // ticks since auto-scroll started
  bool doubleClickSelectsWord = true;  // set-doubleclick
  bool pastesToDot = false;            // toggle-mouse-paste-where

  // Forgets the drag under way, if any; the settings stay.
  void reset_drag() { *this = MouseState{.doubleClickSelectsWord = doubleClickSelectsWord, .pastesToDot = pastesToDot}; }
};

// The five user colours, as 0x00BBGGRR values (the form the profile keeps).
enum UserColour { UC_TEXT = 0, UC_WINDOW, UC_TOUCHED, UC_ECHO, UC_HIGHLIGHT, UC_COUNT };

struct WindowSettings {
  std::array<uint32_t, UC_COUNT> colours{0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF, 0x0000FF};
  std::string titleText;       // set-window-title
  bool displayTime = true;     // the clock in the title
  std::string lastTitle;       // the title last set
  int titleTick = 0;
  bool focusClick = false;     // set-focus-click: the activating click also acts
  bool keypadMapped = false;   // set-keypad
  int caretShape = 1;          // 1 block, 2 underbar, 3 I-beam
  std::string fontFace;        // empty: the system's fixed font
  int fontPoints = 0;          // 0: the system's size

  // Kept in the profile for the window front end, and written back even
  // when another front end runs, so that the next window session finds them.
  int fontWeight = 432;
  int fontPitch = 1;
  int fontSlant = 0;
  int fontCharset = 1;
  int scrollBars = 1;          // bit 0 vertical, bit 1 horizontal
  int newUser = 1;             // 2 once the first-run greeting was shown
  int menuBar = 0;
  int toolbar = 1;              // as read at start; whether it shows is the toolbar's own
  int caretBlink = -1;         // -1: the platform decides
  int cols = 80;               // the text area in characters
  int rows = 25;
  int x = 0;                   // the window's top-left corner
  int y = 0;
  int maxed = 0;
  bool placed = false;         // the profile gave the window's position
  std::array<int, 5> print{1, 0, 0, 0, 0};  // header kind, layout, numbers, font, margins
  uint32_t listTop = 0;        // the buffer-list dialog's corners
  uint32_t listBottom = 0;
  std::array<std::string, 5> recentFiles;   // most recent first
};

// Where and how the desktop window is, as the window front end reports it.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int rows = 0;
  int cols = 0;
  bool maximized = false;
  bool minimized = false;
};

// One window (or one visited buffer without a window) of a saved layout.
// Positions are line numbers from 1, so that they survive edits and runs.
struct WindowStateEntry {
  bool shown = true;
  int64_t topLine = 0;
  int64_t dotLine = -1;
  int32_t dotOffset = 0;
  int64_t markLine = -1;  // -1: no mark
  int32_t markOffset = 0;
  bool autoReread = false;
  int topRow = 0;
  int rows = 0;
  bool current = false;
  int leftColumn = 0;
  std::string bufferName;
  std::string fileName;
};

constexpr int WINDOW_STATE_SLOTS = 36;

// The 36 layout registers (0-9, A-Z) of this run, and the last .win file.
struct WindowStateRegisters {
  std::vector<std::vector<WindowStateEntry>> registers;  // empty until first used
  std::string lastFile;
};

}  // namespace quern
