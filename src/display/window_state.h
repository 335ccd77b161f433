// State of the desktop window that the core keeps: the mouse drag of
// %-mouse, the mouse settings, the title, colours, font and cursor settings.
// Front ends read these; only the window front end shows most of them.
#pragma once
#include <array>
#include <cstdint>
#include <string>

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
  bool doubleClickSelectsWord = true;  // set-doubleclick
  bool pastesToDot = false;            // toggle-mouse-paste-where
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
};

}  // namespace quern
