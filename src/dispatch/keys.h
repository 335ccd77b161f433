// Key codes, their printable names and the two key-string notations.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quern {

constexpr int KEY_META = 0x200;
constexpr int KEY_SPECIAL_FIRST = 0x100;
constexpr int KEY_SPECIAL_LAST = 0x180;

// Named special keys (a few that the core refers to by name).
constexpr int KEY_HOME = 0x100;
constexpr int KEY_DOWN = 0x101;
constexpr int KEY_UP = 0x102;
constexpr int KEY_LEFT = 0x103;
constexpr int KEY_RIGHT = 0x104;
constexpr int KEY_PGUP = 0x105;
constexpr int KEY_PGDN = 0x106;
constexpr int KEY_END = 0x107;
constexpr int KEY_DELETE = 0x108;
constexpr int KEY_INSERT = 0x109;
constexpr int KEY_F1 = 0x110;     // F1..F10 = 0x110..0x119
constexpr int KEY_FS1 = 0x11A;    // shifted F1..F10
constexpr int KEY_FC1 = 0x124;    // control F1..F10
constexpr int KEY_F11 = 0x12E;
constexpr int KEY_F12 = 0x131;
constexpr int KEY_FM1 = 0x145;    // Alt F1..F12
constexpr int KEY_FCS1 = 0x151;   // control-shift F1..F12
constexpr int KEXTEND = 0x15D;
constexpr int KEY_BACKSPACE = 0x162;
constexpr int KEY_SBACKSPACE = 0x163;
constexpr int KEY_CBACKSPACE = 0x164;
constexpr int KEY_SDELETE = 0x165;
constexpr int KEY_CDELETE = 0x166;
constexpr int KEY_MBACKSPACE = 0x167;
constexpr int KEY_MDELETE = 0x168;
constexpr int KEY_SHIFT_LEFT = 0x169;
constexpr int KEY_SHIFT_RIGHT = 0x16A;
constexpr int KREFRESH = 0x16B;
constexpr int KEY_CINSERT = 0x16C;
constexpr int KEY_SINSERT = 0x16D;
constexpr int KEY_SHIFT_UP = 0x16E;
constexpr int KEY_SHIFT_DOWN = 0x16F;
constexpr int KEY_C_BACKSLASH = 0x170;
constexpr int KEY_C_SLASH = 0x171;
constexpr int KEY_C_BAR = 0x172;
constexpr int KEY_C_0 = 0x173;    // c-0..c-9 = 0x173..0x17C
constexpr int KEXTENDMENU = 0x17D;
constexpr int KEY_CTRL_UP = 0x17E;
constexpr int KEY_CTRL_DOWN = 0x17F;
constexpr int KEY_SHIFT_TAB = 0x180;

// A typed character that is no single byte (terminal: a UTF-8 sequence):
// KEY_CHAR plus its code point. It never carries the Meta bit; Meta with it
// comes as ESC before it. Byte codes 0x00-0xFF stay single bytes.
constexpr int KEY_CHAR = 0x1000000;
constexpr bool is_char_key(int code) { return code >= KEY_CHAR; }
constexpr int char_key(char32_t cp) { return KEY_CHAR | static_cast<int>(cp & 0x1FFFFF); }
constexpr char32_t key_code_point(int code) { return static_cast<char32_t>(code & 0x1FFFFF); }
constexpr bool is_meta_key(int code) { return !is_char_key(code) && (code & 0x200) != 0; }

constexpr int CTRL(char c) { return c & 0x1F; }
constexpr int KEY_ESC = 0x1B;

// The keys that announce a queued command: the command's name and a blank
// follow in the input, and the three belong together.
constexpr bool is_queued_command_key(int code) { return code == KEXTEND || code == KEXTENDMENU; }

// The printable name of a key code ("C-a", "RET", "Down-Arrow", "0201").
std::string key_name(int code);
// The special key whose name is exactly `name`, or -1.
int special_key_code(std::string_view name);

// Key-name notation: names separated by blanks, each as key_name prints it,
// plus "M-" before a name for the Meta bit ("C-x C-f", "M-- 2 x", "ESC x").
// Used by the initial bindings, tests and anything that reads keys by name.
// Returns nothing when a token is not a key name.
std::optional<std::vector<int>> parse_key_names(std::string_view text);
// One name of that notation (no blanks), or -1.
int parse_key_name(std::string_view token);

// Key-string notation of quoted startup-file arguments: characters stand for
// themselves; backslash escapes (\e \n \r \t \^X \ooo \Special-Name).
// `text` is the string without its quotes.
std::vector<int> parse_key_string(std::string_view text);

}  // namespace quern
