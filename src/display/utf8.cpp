// UTF-8 decoding and encoding, and the cell width of a code point.
#include "display/utf8.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace quern {
namespace {

using Range = std::pair<char32_t, char32_t>;

// Invisible characters that would hide text or change its order on the
// screen: shown as escapes, so that nothing in a file goes unseen.
constexpr Range kHidden[] = {
    {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200B}, {0x200E, 0x200F}, {0x202A, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x2069}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
};

// Used only when the system has no UTF-8 locale at all: the wide blocks and
// the combining marks most text meets.
constexpr Range kFallbackWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};
constexpr Range kFallbackMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200C, 0x200D}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},
};

template <size_t N>
bool in(const Range (&table)[N], char32_t cp) {
  auto it = std::upper_bound(std::begin(table), std::end(table), cp,
                             [](char32_t c, const Range& r) { return c < r.first; });
  return it != std::begin(table) && cp <= std::prev(it)->second;
}

// The C library answers for the locale of the calling thread: ask a UTF-8
// locale of our own, whatever the program's locale is (a test runs in "C").
locale_t utf8_locale() {
  static const locale_t loc = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"})
      if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return l;
    return static_cast<locale_t>(nullptr);
  }();
  return loc;
}

int fallback_width(char32_t cp) {
  if (cp < 0xA0) return -1;
  if (in(kFallbackMarks, cp)) return 0;
  return in(kFallbackWide, cp) ? 2 : 1;
}

}  // namespace

int utf8_decode(const uint8_t* p, size_t n, char32_t& cp) {
  if (n == 0) return 0;
  const uint8_t b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  int len;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, min = 0x80, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, min = 0x800, cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, min = 0x10000, cp = b & 0x07;
  } else {
    return 0;
  }
  if (n < static_cast<size_t>(len)) return 0;
  for (int i = 1; i < len; ++i) {
    if (!utf8_continuation(p[i])) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > UTF8_MAX_CODE_POINT || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

int utf8_encode(char32_t cp, char out[4]) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void utf8_append(std::string& out, char32_t cp) {
  char buf[4];
  out.append(buf, static_cast<size_t>(utf8_encode(cp, buf)));
}

bool utf8_valid(std::string_view s) {
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    int len = utf8_decode(s, i, cp);
    if (len == 0) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

int codepoint_width(char32_t cp) {
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F ? 1 : -1;
  if (cp < 0xA0 || cp > UTF8_MAX_CODE_POINT) return -1;
  // The blocks most text is made of, answered as the library would without
  // asking it: Latin, the combining diacritics, CJK ideographs, Hangul.
  if (cp < 0x300) return 1;
  if (cp < 0x370) return 0;
  if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7A3)) return 2;
  if (in(kHidden, cp)) return -1;
  locale_t loc = utf8_locale();
  if (!loc) return fallback_width(cp);
  locale_t old = uselocale(loc);
  int w = wcwidth(static_cast<wchar_t>(cp));
  uselocale(old);
  return w > 2 ? -1 : w;
}

namespace {

// Blocks of punctuation, symbols and spaces: no part of a word.
constexpr Range kNotWord[] = {  // first and last code point
    {0x80, 0xA9},     {0xAB, 0xB4},     {0xB6, 0xB9},     {0xBB, 0xBF},     {0xD7, 0xD7},
    {0xF7, 0xF7},     {0x2000, 0x206F}, {0x20A0, 0x20CF}, {0x2100, 0x214F}, {0x2190, 0x2BFF},
    {0x2E00, 0x2E7F}, {0x3000, 0x3003}, {0x3008, 0x3020}, {0x3030, 0x303F}, {0xFE30, 0xFE4F},
    {0xFE50, 0xFE6F}, {0xFF00, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
    {0xFFF0, 0xFFFF}, {0x1F000, 0x1FAFF},
};

}  // namespace

bool codepoint_is_word(char32_t cp) {
  for (const Range& r : kNotWord)
    if (cp >= r.first && cp <= r.second) return false;
  return cp >= 0x80 && codepoint_width(cp) >= 0;
}

}  // namespace quern
