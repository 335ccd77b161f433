// UTF-8 bytes and code points, and how many cells a code point takes. Pure
// functions: no editor state, so the key decoder and the front ends use them
// too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quern {

constexpr char32_t UTF8_MAX_CODE_POINT = 0x10FFFF;

inline bool utf8_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at `p` (at most `n` bytes there), with
// its code point in `cp`; 0 when the bytes are no valid sequence: a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate or
// a code point past U+10FFFF.
int utf8_decode(const uint8_t* p, size_t n, char32_t& cp);
inline int utf8_decode(std::string_view s, size_t at, char32_t& cp) {
  return at < s.size() ? utf8_decode(reinterpret_cast<const uint8_t*>(s.data()) + at, s.size() - at, cp) : 0;
}

// Writes the UTF-8 form of `cp` (a valid code point) to `out`; its length.
int utf8_encode(char32_t cp, char out[4]);
void utf8_append(std::string& out, char32_t cp);
// Whether the bytes of `s` are all valid UTF-8.
bool utf8_valid(std::string_view s);

// Cells a code point takes, as the C library's wcwidth says in a UTF-8
// locale: 1 or 2; 0 for a mark that joins the character before it; -1 for
// a character that is not shown as itself (C1 controls, characters the
// library does not know, and the invisible format characters that could
// hide or reorder text: zero-width space, direction marks and overrides,
// the byte-order mark).
int codepoint_width(char32_t cp);

// Whether a code point beyond ASCII belongs in a word: letters, digits and
// marks of every script do; the punctuation, symbol, space and emoji blocks
// do not.
bool codepoint_is_word(char32_t cp);

}  // namespace quern
