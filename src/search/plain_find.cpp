// Plain pattern finding. When case matters: a vector scan for the first and
// last bytes in short texts (a line of a file: memmem spends more on setting
// up than on searching there), memmem in long ones. Otherwise memchr for a
// byte of the pattern that has no case, or the vector scan for the first and
// last letters in either case; each hit checked in full.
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

// Texts up to this long are searched with find_pair when case matters: its
// worst case (every place a candidate) stays small, and memmem, linear however
// the text runs, takes the longer ones.
constexpr int64_t PAIR_SCAN_MAX = 4096;

// The first q >= from at which the pattern p starts, or -1; with `Fold`, p is
// all letters and matches in either case. Candidates where its first and its
// last byte both fit are found 16 at a time and checked in full; looking at
// both ends at once passes over most places where only the first byte fits.
template <bool Fold>
int64_t find_pair(const uint8_t* t, int64_t len, int64_t from, std::string_view p) {
  auto n = static_cast<int64_t>(p.size());
  auto first = static_cast<uint8_t>(p[0]);
  auto last = static_cast<uint8_t>(p[n - 1]);
  if (Fold) {
    first = fold(first);
    last = fold(last);
  }
  int64_t end = len - n + 1;  // candidates lie before this
  int64_t i = from;
#if defined(__SSE2__)
  const __m128i bit = _mm_set1_epi8(Fold ? 0x20 : 0);
  const __m128i wantFirst = _mm_set1_epi8(static_cast<char>(first));
  const __m128i wantLast = _mm_set1_epi8(static_cast<char>(last));
  for (; i + 16 <= end; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + n - 1));
    __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, bit), wantFirst),
                                _mm_cmpeq_epi8(_mm_or_si128(b, bit), wantLast));
    int mask = _mm_movemask_epi8(hit);
    while (mask) {
      int k = __builtin_ctz(mask);
      if (plain_equal(t + i + k, p, !Fold)) return i + k;
      mask &= mask - 1;
    }
  }
  if (i < end && end >= 16) {
    // The last candidates: one block that ends with the text, its places
    // before i already looked at.
    int64_t base = end - 16;
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + base));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + base + n - 1));
    __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, bit), wantFirst),
                                _mm_cmpeq_epi8(_mm_or_si128(b, bit), wantLast));
    int mask = _mm_movemask_epi8(hit) & ~((1 << (i - base)) - 1);
    while (mask) {
      int k = __builtin_ctz(mask);
      if (plain_equal(t + base + k, p, !Fold)) return base + k;
      mask &= mask - 1;
    }
    return -1;
  }
#endif
  for (; i < end; ++i) {
    uint8_t c = Fold ? fold(t[i]) : t[i];
    if (c == first && plain_equal(t + i, p, !Fold)) return i;
  }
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
  if (exact && n > 1 && len - from <= PAIR_SCAN_MAX) return find_pair<false>(t, len, from, p);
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
  return find_pair<true>(t, len, from, p);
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
