// The key table of the window front end.
#include "winfront/win_keys.h"

#include <QtCore/QList>

#include "dispatch/keys.h"

namespace quern {
namespace {

constexpr int NONE = -1;

// A navigation or editing key: its code alone and with each modifier, and
// which modifier wins when several are held ("sca": Shift, then Control,
// then Alt). A modifier with no code of its own leaves the plain code.
struct SpecialRow {
  int qtKey;
  int plain, shift, control, alt;
  const char* order;
};

constexpr SpecialRow kSpecial[] = {
    {Qt::Key_Backspace, KEY_BACKSPACE, KEY_SBACKSPACE, KEY_CBACKSPACE, KEY_MBACKSPACE, "sca"},
    {Qt::Key_PageUp, KEY_PGUP, NONE, 0x10C, NONE, "c"},
    {Qt::Key_PageDown, KEY_PGDN, NONE, 0x10D, NONE, "c"},
    {Qt::Key_Home, KEY_HOME, NONE, 0x10E, NONE, "c"},
    {Qt::Key_End, KEY_END, NONE, 0x10F, NONE, "c"},
    {Qt::Key_Left, KEY_LEFT, KEY_SHIFT_LEFT, 0x10A, NONE, "sc"},
    {Qt::Key_Right, KEY_RIGHT, KEY_SHIFT_RIGHT, 0x10B, NONE, "sc"},
    {Qt::Key_Insert, KEY_INSERT, KEY_SINSERT, KEY_CINSERT, NONE, "cs"},
    {Qt::Key_Delete, KEY_DELETE, KEY_SDELETE, KEY_CDELETE, KEY_MDELETE, "sca"},
};

// Keypad keys with their KP- codes and what they type when the keypad is
// not mapped.
struct KeypadRow {
  int qtKey;
  int mapped;
  int typed;
};

constexpr KeypadRow kKeypad[] = {
    {Qt::Key_Slash, 0x135, '/'}, {Qt::Key_Asterisk, 0x136, '*'}, {Qt::Key_Minus, 0x137, '-'},
    {Qt::Key_7, 0x138, '7'},     {Qt::Key_8, 0x139, '8'},        {Qt::Key_9, 0x13A, '9'},
    {Qt::Key_Plus, 0x13B, '+'},  {Qt::Key_4, 0x13C, '4'},        {Qt::Key_5, 0x13D, '5'},
    {Qt::Key_6, 0x13E, '6'},     {Qt::Key_1, 0x13F, '1'},        {Qt::Key_2, 0x140, '2'},
    {Qt::Key_3, 0x141, '3'},     {Qt::Key_Enter, 0x142, '\n'},   {Qt::Key_0, 0x143, '0'},
    {Qt::Key_Period, 0x144, '.'},
};

// Control with a key that is not a letter: the code Control gives it.
struct ControlRow {
  int qtKey;
  int code;
};

constexpr ControlRow kControl[] = {
    {Qt::Key_Space, 0},          {Qt::Key_At, 0},
    {Qt::Key_BracketLeft, 0x1B}, {Qt::Key_BracketRight, 0x1D},
    {Qt::Key_AsciiCircum, 0x1E}, {Qt::Key_Underscore, 0x1F},
    {Qt::Key_Minus, 0x1F},       {Qt::Key_Slash, KEY_C_SLASH},
    {Qt::Key_Question, KEY_C_SLASH}, {Qt::Key_Backslash, KEY_C_BAR},
    {Qt::Key_Bar, KEY_C_BAR},    {Qt::Key_Return, '\n'},
};

struct Mods {
  bool shift, control, alt;
};

KeyTranslation key(int code) { return {{code}, {}}; }
KeyTranslation command(const char* name) { return {{}, name}; }

int special_code(const SpecialRow& row, Mods m) {
  for (const char* p = row.order; *p; ++p) {
    const int code = *p == 's' ? (m.shift ? row.shift : NONE)
                     : *p == 'c' ? (m.control ? row.control : NONE)
                                 : (m.alt ? row.alt : NONE);
    if (code != NONE) return code;
  }
  return row.plain;
}

// F1..F12: the code for Shift and Control together wins whatever Alt is, then
// Control, then Shift, then Alt alone.
int function_code(int i, Mods m) {
  if (m.shift && m.control) return KEY_FCS1 + i;
  if (i < 10) {
    if (m.control) return KEY_FC1 + i;
    if (m.shift) return KEY_FS1 + i;
  } else {
    const int base = i == 10 ? KEY_F11 : KEY_F12;  // F, FS, FC in a row
    if (m.control) return base + 2;
    if (m.shift) return base + 1;
  }
  if (m.alt) return KEY_FM1 + i;
  return i < 10 ? KEY_F1 + i : (i == 10 ? KEY_F11 : KEY_F12);
}

void append_char(std::vector<int>& out, char32_t c) {
  // Beyond ASCII a character is one key, whatever the text's character set;
  // the editor puts it into the text in that set.
  out.push_back(c < 0x80 ? static_cast<int>(c) : char_key(c));
}

// The character a key stands for when the window system gives no text (Alt
// held): the key's own letter, upper case with Shift.
char32_t key_character(int qtKey, const QString& text, Mods m) {
  if (!text.isEmpty()) return text.toUcs4().value(0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<char32_t>(m.shift ? qtKey : qtKey + 32);
  if (qtKey >= 0x20 && qtKey < 0x7F) return static_cast<char32_t>(qtKey);
  return 0;
}

KeyTranslation control_key(int qtKey, Mods m) {
  int code = NONE;
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    code = qtKey - Qt::Key_A + 1;
  } else if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    if (m.shift || m.alt) return {};
    return key(KEY_C_0 + (qtKey - Qt::Key_0));
  } else {
    for (const ControlRow& row : kControl)
      if (row.qtKey == qtKey) code = row.code;
  }
  if (code == NONE) return {};
  return key(m.alt && code < 0x100 ? code | KEY_META : code);
}

}  // namespace

KeyTranslation translate_key(int qtKey, Qt::KeyboardModifiers mods, const QString& text, const KeyOptions& options) {
  const Mods m{mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::AltModifier)};

  switch (qtKey) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
    case Qt::Key_AltGr: case Qt::Key_CapsLock: case Qt::Key_Super_L: case Qt::Key_Super_R:
    case Qt::Key_ScrollLock: case Qt::Key_unknown:
      return {};
    case Qt::Key_NumLock:
      return key(0x134);
    default:
      break;
  }

  if (mods.testFlag(Qt::KeypadModifier)) {
    for (const KeypadRow& row : kKeypad)
      if (row.qtKey == qtKey) return key(options.keypadMapped ? row.mapped : row.typed);
  }

  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return key(function_code(qtKey - Qt::Key_F1, m));

  for (const SpecialRow& row : kSpecial)
    if (row.qtKey == qtKey) return key(special_code(row, m));

  switch (qtKey) {
    case Qt::Key_Up:
      if (m.control) return command(m.alt ? "previous-window" : "scroll-one-line-down");
      return key(m.shift ? KEY_SHIFT_UP : KEY_UP);
    case Qt::Key_Down:
      if (m.control) return command(m.alt ? "other-window" : "scroll-one-line-up");
      return key(m.shift ? KEY_SHIFT_DOWN : KEY_DOWN);
    case Qt::Key_Backtab:
      return command("hard-tab");
    case Qt::Key_Tab:
      if (m.control) return command("hard-tab");
      if (m.shift) return command("hard-tab");
      return key(m.alt ? '\t' | KEY_META : '\t');
    case Qt::Key_Escape:
      return key(KEY_ESC);
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!m.control) return key(m.alt ? '\r' | KEY_META : '\r');
      break;
    default:
      break;
  }

  if (m.control) return control_key(qtKey, m);

  if (m.alt) {
    const char32_t c = key_character(qtKey, text, m);
    if (c == 0 || c >= 0x100) return {};
    return key(static_cast<int>(c) | KEY_META);
  }

  KeyTranslation out;
  for (char32_t c : text.toUcs4()) {
    // Control characters come from the key table above, never from text.
    if (c < 0x20 || c == 0x7F) continue;
    append_char(out.keys, c);
  }
  return out;
}

}  // namespace quern
