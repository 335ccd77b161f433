// Turns a key press of the window system into the editor's key codes or a
// queued command. Plain data in, plain data out: the tests drive it with the
// same key events the window gets.
#pragma once
#include <QtCore/qnamespace.h>
#include <QtCore/qstring.h>

#include <string>
#include <vector>

namespace quern {

struct KeyTranslation {
  std::vector<int> keys;  // key codes for the input queue, in order
  std::string command;    // or a command to queue ("hard-tab", "other-window")
  bool empty() const { return keys.empty() && command.empty(); }
};

struct KeyOptions {
  bool keypadMapped = false;  // set-keypad: the keypad gives the KP- codes
};

// `key` is the Qt key, `mods` the modifiers held (KeypadModifier marks the
// keypad), `text` the characters the key would type. Nothing comes back for
// a lone modifier key or a key the editor has no code for.
KeyTranslation translate_key(int key, Qt::KeyboardModifiers mods, const QString& text, const KeyOptions& options);

}  // namespace quern
