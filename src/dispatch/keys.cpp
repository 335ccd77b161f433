// Key names: printing a key code, and reading the key-name and key-string notations.
#include "dispatch/keys.h"

#include <array>

#include "core/editor.h"
#include "display/charset.h"
#include "display/utf8.h"

namespace quern {

namespace {

// Names of the special keys, indexed by code - KEY_SPECIAL_FIRST.
constexpr std::array<std::string_view, KEY_SPECIAL_LAST - KEY_SPECIAL_FIRST + 1> kSpecialNames = {
    "Home", "Down-Arrow", "Up-Arrow", "Left-Arrow", "Right-Arrow", "Page-Up", "Page-Down", "End",
    "Delete", "Insert", "Control-Left", "Control-Right", "Control-PgUp", "Control-PgDn",
    "Control-Home", "Control-End",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "FS1", "FS2", "FS3", "FS4", "FS5", "FS6", "FS7", "FS8", "FS9", "FS10",
    "FC1", "FC2", "FC3", "FC4", "FC5", "FC6", "FC7", "FC8", "FC9", "FC10",
    "F11", "FS11", "FC11", "F12", "FS12", "FC12",
    "Num-Lock", "KP-/", "KP-*", "KP--", "KP-7", "KP-8", "KP-9", "KP-+", "KP-4", "KP-5", "KP-6",
    "KP-1", "KP-2", "KP-3", "KP-Enter", "KP-0", "KP-.",
    "FM1", "FM2", "FM3", "FM4", "FM5", "FM6", "FM7", "FM8", "FM9", "FM10", "FM11", "FM12",
    "FCS1", "FCS2", "FCS3", "FCS4", "FCS5", "FCS6", "FCS7", "FCS8", "FCS9", "FCS10", "FCS11",
    "FCS12",
    "kextend", "KFind", "KSelect", "KSFind", "KSSelect", "Backspace", "SBackspace", "CBackspace",
    "SDelete", "CDelete", "MBackspace", "MDelete", "Shift-Left", "Shift-Right", "krefresh",
    "CInsert", "SInsert", "Shift-Up", "Shift-Down", "C-\\", "C-/", "C-|",
    "c-0", "c-1", "c-2", "c-3", "c-4", "c-5", "c-6", "c-7", "c-8", "c-9",
    "kextendmenu", "Control-Up", "Control-Down", "Shift-Tab",
};

// The array's size is fixed by the key range, so a name missing from the list would leave an empty
// view at the end instead of failing to compile. The static_assert below turns that into a build
// error.
constexpr bool names_complete() {
  for (std::string_view name : kSpecialNames) {
    if (name.empty()) return false;
  }
  return true;
}
static_assert(names_complete(), "every special key has a name");

struct FixedName {
  int code;
  std::string_view name;
};

// Read in both directions, by key_name and parse_key_name. key_name tries it before its
// control-code branch, so 9 prints as "TAB" and not "C-i", though both names parse to 9.
constexpr std::array<FixedName, 7> kFixedNames = {{
    {0, "NUL"}, {9, "TAB"}, {10, "LFD"}, {13, "RET"}, {27, "ESC"}, {32, "SPC"}, {127, "DEL"},
}};

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// "C-x": the control code of x (a letter in either case; "C-?" is DEL).
int control_name_code(std::string_view token) {
  // The caller has already matched "C-", so only the rest is compared here. "C-SPC" gives 0, the
  // same code as "NUL".
  if (token.size() == 5 && token.substr(2) == "SPC") return 0;
  if (token.size() != 3) return -1;
  int c = static_cast<unsigned char>(token[2]);
  if (c >= 'a' && c <= 'z') c -= 32;
  // Flipping bit 0x40 maps 'A' (0x41) to 1 and '?' (0x3F) to 0x7F. "C-1" would give 0x71, which is
  // no control code, and is refused.
  int code = c ^ 0x40;
  return (code < 0x20 || code == 0x7F) ? code : -1;
}

// "0ooo" (or "0oooo", which carries bits above the low nine).
int octal_name_code(std::string_view token) {
  // The length counts the leading zero, so three or four digits must follow: "0201" is 2*64 + 1 =
  // 129, while "012" is refused.
  if (token.size() < 4 || token.size() > 5 || token[0] != '0') return -1;
  int code = 0;
  for (char c : token.substr(1)) {
    if (!is_octal(c)) return -1;
    code = code * 8 + (c - '0');
  }
  return code;
}

}  // namespace

std::string key_name(int code) {
  if (is_char_key(code)) {
    // The character itself, in the text's character set: it is shown
    // with the text.
    const char32_t cp = key_code_point(code);
    std::string name;
    if (!has_editor() || ed().display.utf8)
      utf8_append(name, cp);
    else if (cp <= 0xFF)
      name += static_cast<char>(cp);
    else
      name = code_point_name(cp);
    return name;
  }
  // A negative code is reduced to its low byte: -127 becomes 0x81 and prints as "0201".
  if (code < 0) code &= 0xFF;
  for (const FixedName& f : kFixedNames) {
    if (f.code == code) return std::string(f.name);
  }
  if (code >= KEY_SPECIAL_FIRST && code <= KEY_SPECIAL_LAST) {
    return std::string(kSpecialNames[code - KEY_SPECIAL_FIRST]);
  }
  // Special keys have already returned, so this takes the remaining codes above 127. Only the low
  // nine bits are printed: the Meta bit does not show, and 0x261 gives "0141".
  if (code > 127) {
    int low = code & 0x1FF;
    return {'0', static_cast<char>('0' + ((low >> 6) & 7)), static_cast<char>('0' + ((low >> 3) & 7)),
            static_cast<char>('0' + (low & 7))};
  }
  if (code < 32) {
    int c = code ^ 0x40;
    if (c >= 'A' && c <= 'Z') c += 32;
    return {'C', '-', static_cast<char>(c)};
  }
  return std::string(1, static_cast<char>(code));
}

// The match is exact and case-sensitive. An empty name gives -1, since no table entry is empty;
// parse_key_string relies on this for a backslash at the end of its text.
int special_key_code(std::string_view name) {
  for (size_t i = 0; i < kSpecialNames.size(); ++i) {
    if (kSpecialNames[i] == name) return KEY_SPECIAL_FIRST + static_cast<int>(i);
  }
  return -1;
}

int parse_key_name(std::string_view token) {
  if (token.empty()) return -1;
  // Special names first: "C-\" is the front ends' key 0x170, "KP--" is not Meta.
  if (int code = special_key_code(token); code >= 0) return code;
  for (const FixedName& f : kFixedNames) {
    if (f.name == token) return f.code;
  }
  // The rest is parsed as a name of its own, so "M-C-a" gives 0x201 and "M--" gives 0x22D. A
  // second Meta or a typed character after "M-" is refused, because neither can take the bit.
  if (token.size() > 2 && token.substr(0, 2) == "M-") {
    int code = parse_key_name(token.substr(2));
    if (code < 0 || is_char_key(code) || (code & KEY_META)) return -1;
    return code | KEY_META;
  }
  // A lone byte is its own code even above 0x7F, so it never reaches the UTF-8 test below.
  if (token.size() == 1) return static_cast<unsigned char>(token[0]);
  // One character written in UTF-8 names the typed character.
  char32_t cp;
  // The decoded character must span the whole token. A two-byte U+00E9 gives 0x10000E9, not the
  // byte code 0xE9.
  if (utf8_decode(token, 0, cp) == static_cast<int>(token.size()) && cp >= 0x80) return char_key(cp);
  if (token.substr(0, 2) == "C-") return control_name_code(token);
  return octal_name_code(token);
}

// One bad token discards the whole list. Empty or blank text is no error and gives an empty
// vector, so callers that need a key must check for that too.
std::optional<std::vector<int>> parse_key_names(std::string_view text) {
  std::vector<int> keys;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \t", i);
    if (end == std::string_view::npos) end = text.size();
    int code = parse_key_name(text.substr(i, end - i));
    if (code < 0) return std::nullopt;
    keys.push_back(code);
    i = end;
  }
  return keys;
}

// Nothing is rejected here: an unknown or cut-off escape falls back to literal characters.
std::vector<int> parse_key_string(std::string_view text) {
  std::vector<int> keys;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i++];
    if (c != '\\') {
      keys.push_back(static_cast<unsigned char>(c));
      continue;
    }
    // A special key can only end the string: the whole rest must be its name.
    if (int code = special_key_code(text.substr(i)); code >= 0) {
      // Names are tried before the one-letter escapes, so \End is the End key and not ESC followed
      // by "nd". With \Homex the rest is no name, and the letters are read one by one.
      keys.push_back(code);
      break;
    }
    if (i == text.size()) {  // a lone backslash at the end stands for itself
      keys.push_back('\\');
      break;
    }
    c = text[i++];
    switch (c) {
      case 'e': case 'E': keys.push_back(KEY_ESC); break;
      case 'n': case 'N': keys.push_back(10); break;
      case 'r': case 'R': keys.push_back(13); break;
      case 't': case 'T': keys.push_back(9); break;
      case '^': {
        if (i == text.size()) {
          keys.push_back('^');
          break;
        }
        int x = static_cast<unsigned char>(text[i++]);
        // A backslash after \^ yields the backslash itself; the XOR below would turn it into 0x1C.
        if (x == '\\') {
          keys.push_back('\\');
        } else {
          if (x >= 'a' && x <= 'z') x -= 32;
          // No range check is made, unlike in control_name_code: \^a gives 1, but \^1 gives 0x71,
          // the letter q.
          keys.push_back(x ^ 0x40);
        }
        break;
      }
      default:
        if (is_octal(c)) {
          int code = c - '0';
          // At most three digits are taken, so \0331 is ESC followed by '1'. The value is not cut
          // to a byte: \777 gives 511.
          for (int digits = 1; digits < 3 && i < text.size() && is_octal(text[i]); ++digits) {
            code = code * 8 + (text[i++] - '0');
          }
          keys.push_back(code);
        } else {
          keys.push_back(static_cast<unsigned char>(c));
        }
    }
  }
  return keys;
}

}  // namespace quern
