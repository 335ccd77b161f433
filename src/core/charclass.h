// The character class table: what counts as a word, a letter, a digit or a sentence end.
#pragma once
#include <array>
#include <cstdint>

namespace quern {

constexpr uint8_t CC_WORD = 0x01;
constexpr uint8_t CC_UPPER = 0x02;
constexpr uint8_t CC_LOWER = 0x04;
constexpr uint8_t CC_CONTROL = 0x08;  // shown as two columns
constexpr uint8_t CC_SENTENCE_END = 0x10;
constexpr uint8_t CC_DIGIT = 0x20;

namespace detail {

constexpr std::array<uint8_t, 256> make_char_class() {
  std::array<uint8_t, 256> t{};
  for (int c = 0x00; c <= 0x1F; ++c) t[c] = CC_CONTROL;
  for (char c : {'!', '.', '?'}) t[static_cast<unsigned char>(c)] = CC_SENTENCE_END;
  for (char c : {'$', '%', '\''}) t[static_cast<unsigned char>(c)] = CC_WORD;
  for (int c = '0'; c <= '9'; ++c) t[c] = CC_DIGIT | CC_WORD;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = CC_UPPER | CC_WORD;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = CC_LOWER | CC_WORD;
  // The accented letters of the PC character set count as word characters,
  // but have no case.
  for (int c = 0x80; c <= 0x9A; ++c) t[c] = CC_WORD;
  for (int c = 0xA0; c <= 0xA7; ++c) t[c] = CC_WORD;
  return t;
}

}  // namespace detail

constexpr std::array<uint8_t, 256> charClass = detail::make_char_class();

constexpr uint8_t char_class(int c) { return charClass[static_cast<uint8_t>(c)]; }
constexpr bool is_word(int c) { return (char_class(c) & CC_WORD) != 0; }
constexpr bool is_upper(int c) { return (char_class(c) & CC_UPPER) != 0; }
constexpr bool is_lower(int c) { return (char_class(c) & CC_LOWER) != 0; }
// Case changes touch A-Z and a-z only.
constexpr int to_upper(int c) {
  uint8_t b = static_cast<uint8_t>(c);
  return is_lower(b) ? b - 32 : b;
}
constexpr int to_lower(int c) {
  uint8_t b = static_cast<uint8_t>(c);
  return is_upper(b) ? b + 32 : b;
}

}  // namespace quern
