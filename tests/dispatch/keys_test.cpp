// Key names both ways, the key-string notation, and the character class table.
#include <gtest/gtest.h>

#include "core/charclass.h"
#include "dispatch/keys.h"

namespace quern {
namespace {

// The code is an int so that rows can hold Meta codes and negative values as well as plain bytes.
struct NameCase {
  int code;
  const char* name;
};

// Rows sit on the edges of ranges, so a shifted table shows up: 0x119 is still F10 and 0x11A
// already FS1. Codes with no name of their own print as a zero and three octal digits, 0x181 as
// 0601. A negative code is cut to its low byte: -23 becomes 0xE9, which prints as 0351.
TEST(KeyName, NamesEachKindOfCode) {
  const NameCase cases[] = {
      {0, "NUL"},          {9, "TAB"},           {10, "LFD"},         {13, "RET"},
      {0x1B, "ESC"},       {0x20, "SPC"},        {0x7F, "DEL"},       {1, "C-a"},
      {0x1A, "C-z"},       {0x1C, "C-\\"},       {0x1D, "C-]"},       {0x1E, "C-^"},
      {0x1F, "C-_"},       {'a', "a"},           {'A', "A"},          {'~', "~"},
      {'0', "0"},          {0x80, "0200"},       {0x81, "0201"},      {0xFF, "0377"},
      {0x100, "Home"},     {0x101, "Down-Arrow"}, {0x110, "F1"},      {0x119, "F10"},
      {0x11A, "FS1"},      {0x12D, "FC10"},      {0x12E, "F11"},      {0x133, "FC12"},
      {0x137, "KP--"},     {0x144, "KP-."},      {0x145, "FM1"},      {0x150, "FM12"},
      {0x151, "FCS1"},     {0x15C, "FCS12"},     {0x15D, "kextend"},  {0x16B, "krefresh"},
      {0x170, "C-\\"},     {0x171, "C-/"},       {0x172, "C-|"},      {0x173, "c-0"},
      {0x17C, "c-9"},      {0x17D, "kextendmenu"}, {0x180, "Shift-Tab"}, {0x181, "0601"},
      {0x1FF, "0777"},     {KEY_META | 'a', "0141"}, {-1, "0377"},    {-23, "0351"},  // a signed char 0xE9
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(key_name(c.code), c.name) << "code 0x" << std::hex << c.code;
  }
}

// The whole name must match, so the prefix "F" and a trailing blank both miss and give -1. FS11 is
// 0x12F, not 0x11A + 10 = 0x124, because the FS names do not run on in one block after FS10.
TEST(KeyName, SpecialKeyCodeIsExactAndCaseSensitive) {
  EXPECT_EQ(special_key_code("Home"), 0x100);
  EXPECT_EQ(special_key_code("Shift-Tab"), 0x180);
  EXPECT_EQ(special_key_code("FS11"), 0x12F);
  EXPECT_EQ(special_key_code("home"), -1);
  EXPECT_EQ(special_key_code("Home "), -1);
  EXPECT_EQ(special_key_code("F"), -1);
  EXPECT_EQ(special_key_code(""), -1);
}

// Feeds the output of key_name to parse_key_name, so the octal fallback must be readable too:
// 0x181 prints as 0601 and has to come back as 0x181.
TEST(KeyName, EveryCodeReadsBackFromItsName) {
  // 0x1C prints as "C-\", which is also the name of the special key 0x170;
  // reading "C-\" gives 0x170, the code the front ends deliver for it.
  for (int code = 0; code <= 0x1FF; ++code) {
    if (code == 0x1C) continue;
    EXPECT_EQ(parse_key_name(key_name(code)), code) << key_name(code);
  }
  EXPECT_EQ(parse_key_name("C-\\"), KEY_C_BACKSLASH);
  // Meta codes print without their Meta bit; "M-" in front restores it.
  for (int code : {0, int{'x'}, int{'-'}, 0x16, 0x7F, 0xE9, 0x101, 0x180}) {
    EXPECT_EQ(parse_key_name("M-" + key_name(code)), code | KEY_META) << key_name(code);
  }
}

// Blanks and tabs separate the names, and each name yields one code. Empty text is a valid, empty
// list and not a failure.
TEST(KeyName, ParsesTheKeyNameNotation) {
  struct Case {
    const char* text;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"C-x C-f", {0x18, 0x06}},
      {"ESC x", {0x1B, 'x'}},
      {"M-x", {KEY_META | 'x'}},
      {"M--", {KEY_META | '-'}},
      {"M-C-v", {KEY_META | 0x16}},
      {"M-ESC", {KEY_META | 0x1B}},
      {"KP--", {0x137}},
      {"C-SPC C-@ NUL", {0, 0, 0}},
      {"C-i TAB C-I", {9, 9, 9}},
      {"C-j LFD C-m RET", {10, 10, 13, 13}},
      {"C-[ C-? DEL", {0x1B, 0x7F, 0x7F}},
      {"C-/ c-5", {0x171, 0x178}},
      {"0200 0601 01141", {0x80, 0x181, 0x261}},
      {"  a \t b  ", {'a', 'b'}},
      {"", {}},
  };
  for (const Case& c : cases) {
    auto keys = parse_key_names(c.text);
    // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(keys.has_value()) << c.text;
    EXPECT_EQ(*keys, c.keys) << c.text;
  }
  // One bad name rejects the whole text, so "a Nope b" gives no value instead of the two good
  // keys. "0800" fails because 8 is no octal digit, and "M-M-x" because Meta may be given once.
  for (const char* bad : {"C-1", "C-ab", "Foo", "M-", "M-M-x", "0800", "02", "a Nope b"}) {
    EXPECT_FALSE(parse_key_names(bad).has_value()) << bad;
  }
}

// Unlike the key-name notation, malformed input here still yields keys: a trailing backslash
// stands for itself and \q gives q. Octal escapes take at most three digits, so \1234 is 0123
// followed by '4'. A special key's name counts in these rows when it runs to the end of the
// string; with an x after it, \Down-Arrowx falls back to its plain letters.
TEST(KeyString, Escapes) {
  struct Case {
    const char* text;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"abc", {'a', 'b', 'c'}},
      {"\\e\\E", {27, 27}},
      {"\\ex", {27, 'x'}},
      {"\\n\\N\\r\\R\\t\\T", {10, 10, 13, 13, 9, 9}},
      {"\\^x\\^X", {0x18, 0x18}},
      {"\\^@", {0}},
      {"\\^?", {0x7F}},
      {"\\^\\", {'\\'}},
      {"\\101", {'A'}},
      {"\\0", {0}},
      {"\\12x", {10, 'x'}},
      {"\\1234", {0123, '4'}},
      {"\\777", {0777}},
      {"\\8", {'8'}},
      {"\\q\\\\", {'q', '\\'}},
      {"\\Down-Arrow", {0x101}},
      {"\\^X\\Down-Arrow", {0x18, 0x101}},
      {"\\Down-Arrowx", {'D', 'o', 'w', 'n', '-', 'A', 'r', 'r', 'o', 'w', 'x'}},
      {"x\\Down-Arrow", {'x', 0x101}},
      {"\\C-\\", {0x170}},
      {"\\kextend", {KEXTEND}},
      {"a\\", {'a', '\\'}},
      {"\\^", {'^'}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_key_string(c.text), c.keys) << c.text;
  }
}

// The classes are bit sets: digits 0x21, upper case 0x03 and lower case 0x05 have the bit 0x01 in
// common. Neighbours of each range are listed to pin its ends, such as '@' and '[' around the
// capitals.
TEST(CharClass, EachRowOfTheTable) {
  struct Case {
    // An int, because a signed char holding 0x80 would index the table with a negative number.
    int c;
    uint8_t cls;
  };
  const Case cases[] = {
      {0x00, CC_CONTROL}, {0x09, CC_CONTROL}, {0x1F, CC_CONTROL}, {' ', 0},
      {0x7F, 0},          {'!', CC_SENTENCE_END}, {'.', CC_SENTENCE_END}, {'?', CC_SENTENCE_END},
      {',', 0},           {'"', 0},           {'$', CC_WORD},     {'%', CC_WORD},
      {'\'', CC_WORD},    {'#', 0},           {'&', 0},           {'_', 0},
      {'-', 0},           {'0', 0x21},        {'9', 0x21},        {'/', 0},
      {':', 0},           {'A', 0x03},        {'Z', 0x03},        {'@', 0},
      {'[', 0},           {'a', 0x05},        {'z', 0x05},        {'`', 0},
      {'{', 0},           {0x80, CC_WORD},    {0x9A, CC_WORD},    {0x9B, 0},
      {0x9F, 0},          {0xA0, CC_WORD},    {0xA7, CC_WORD},    {0xA8, 0},
      {0xFF, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charClass[c.c], c.cls) << "byte 0x" << std::hex << c.c;
  }
}

// '{' follows 'z' and '@' precedes 'A', so a range check that is off by one would change them.
// 0x81 and 0x9A lie in a word range of the table but have no case to change.
TEST(CharClass, CaseChangesOnlyTouchAsciiLetters) {
  EXPECT_EQ(to_upper('a'), 'A');
  EXPECT_EQ(to_upper('z'), 'Z');
  EXPECT_EQ(to_lower('A'), 'a');
  EXPECT_EQ(to_lower('Z'), 'z');
  EXPECT_EQ(to_upper('A'), 'A');
  EXPECT_EQ(to_upper('{'), '{');
  EXPECT_EQ(to_lower('@'), '@');
  EXPECT_EQ(to_upper(0x81), 0x81);
  EXPECT_EQ(to_lower(0x9A), 0x9A);
  // The low byte decides: a plain char holding 0xE9 is still byte 0xE9.
  EXPECT_FALSE(is_word(static_cast<char>(0xE9)));
  EXPECT_TRUE(is_word(static_cast<char>(0x85)));
  // 0x100 + 'Q' is 0x151, whose low byte 0x51 is 'Q' again.
  EXPECT_TRUE(is_upper(0x100 + 'Q'));
  EXPECT_TRUE(is_lower('q'));
  EXPECT_FALSE(is_lower('Q'));
}

}  // namespace
}  // namespace quern
