// Plain pattern finding: memmem when case matters; otherwise memchr for a
// byte of the pattern that has no case, or a vector scan for a letter in
// either case, each hit checked in full.
#include "search/plain_find.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/charclass.h"

namespace quern {
namespace {

inline uint8_t fold(uint8_t c) { return static_cast<uint8_t>(to_lower(c)); }
inline bool has_case(uint8_t c) { return is_upper(c) || is_lower(c); }

// Index of the first byte of the pattern that has no case, or -1.
int caseless_index(std::string_view p) {
  for (size_t i = 0; i < p.size(); ++i)
    if (!has_case(static_cast<uint8_t>(p[i]))) return static_cast<int>(i);
  return -1;
}

// The first i in [from, len) with t[i] equal to the letter `lower` in either case, or -1.
int64_t find_letter(const uint8_t* t, int64_t len, int64_t from, uint8_t lower) {
  int64_t i = from;
#if defined(__SSE2__)
  // OR-ing 0x20 maps A-Z onto a-z (and a few other bytes onto letters,
  // which the exact check below throws out).
  const __m128i bit = _mm_set1_epi8(0x20);
  const __m128i want = _mm_set1_epi8(static_cast<char>(lower));
  for (; i + 16 <= len; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, bit), want));
    while (mask) {
      int k = __builtin_ctz(mask);
      if (fold(t[i + k]) == lower) return i + k;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < len; ++i)
    if (fold(t[i]) == lower) return i;
  return -1;
}

}  // namespace

bool plain_equal(const uint8_t* t, std::string_view p, bool exact) {
  if (exact) return std::memcmp(t, p.data(), p.size()) == 0;
  for (size_t i = 0; i < p.size(); ++i)
    if (fold(t[i]) != fold(static_cast<uint8_t>(p[i]))) return false;
  return true;
}

int64_t plain_find(const uint8_t* t, int64_t len, int64_t from, std::string_view p, bool exact) {
  int64_t n = static_cast<int64_t>(p.size());
  if (from < 0 || from + n > len) return n == 0 && from >= 0 && from <= len ? from : -1;
  if (n == 0) return from;
  int pivot = exact ? 0 : caseless_index(p);
  if (exact && n > 1) {
    const void* hit = memmem(t + from, static_cast<size_t>(len - from), p.data(), p.size());
    return hit ? static_cast<const uint8_t*>(hit) - t : -1;
  }
  if (pivot >= 0) {
    uint8_t b = static_cast<uint8_t>(p[pivot]);
    int64_t at = from + pivot;
    int64_t last = len - n + pivot;  // last place the pivot can be
    while (at <= last) {
      const void* hit = std::memchr(t + at, b, static_cast<size_t>(last - at + 1));
      if (!hit) return -1;
      int64_t q = static_cast<const uint8_t*>(hit) - t;
      if (plain_equal(t + q - pivot, p, exact)) return q - pivot;
      at = q + 1;
    }
    return -1;
  }
  uint8_t first = fold(static_cast<uint8_t>(p[0]));
  int64_t at = from;
  while (at + n <= len) {
    int64_t q = find_letter(t, len - n + 1, at, first);
    if (q < 0) return -1;
    if (plain_equal(t + q, p, false)) return q;
    at = q + 1;
  }
  return -1;
}

int64_t plain_find_last(const uint8_t* t, int64_t end, std::string_view p, bool exact) {
  int64_t n = static_cast<int64_t>(p.size());
  for (int64_t q = end - n; q >= 0; --q) {
    uint8_t c = t[q];
    if (exact ? c != static_cast<uint8_t>(p[0]) : fold(c) != fold(static_cast<uint8_t>(p[0]))) continue;
    if (plain_equal(t + q, p, exact)) return q;
  }
  return -1;
}

}  // namespace quern
