// Plain pattern finding against a byte-by-byte reading of the rule, on random
// texts long enough for the vector scans and their tails.
#include <gtest/gtest.h>

#include <string>

#include "core/charclass.h"
#include "search/plain_find.h"

namespace quern {
namespace {

bool same(uint8_t a, uint8_t b, bool exact) { return a == b || (!exact && to_lower(a) == to_lower(b)); }

int64_t naive_find(const std::string& t, int64_t from, const std::string& p, bool exact) {
  for (int64_t q = from; q + static_cast<int64_t>(p.size()) <= static_cast<int64_t>(t.size()); ++q) {
    bool ok = true;
    for (size_t i = 0; i < p.size() && ok; ++i)
      ok = same(static_cast<uint8_t>(t[q + i]), static_cast<uint8_t>(p[i]), exact);
    if (ok) return q;
  }
  return -1;
}

TEST(PlainFind, AgreesWithTheRuleByteByByte) {
  uint32_t seed = 4242;
  auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 8) & 0xFFFF; };
  const char alphabet[] = "aAbBzZ_ [{@`\x80\xe9";
  for (int round = 0; round < 3000; ++round) {
    std::string t, p;
    for (int i = static_cast<int>(next() % 90); i > 0; --i) t += alphabet[next() % (sizeof alphabet - 1)];
    // Mostly letters, so that the all-letter scan gets its share.
    bool letters = next() % 2;
    for (int i = 1 + static_cast<int>(next() % 6); i > 0; --i)
      p += letters ? "aAbBzZ"[next() % 6] : alphabet[next() % (sizeof alphabet - 1)];
    bool exact = next() % 2;
    int64_t from = static_cast<int64_t>(next() % (t.size() + 1));
    auto* text = reinterpret_cast<const uint8_t*>(t.data());
    EXPECT_EQ(plain_find(text, static_cast<int64_t>(t.size()), from, p, exact), naive_find(t, from, p, exact))
        << "[" << t << "] [" << p << "] from " << from << (exact ? " exact" : "");
  }
}

}  // namespace
}  // namespace quern
