// Finding a plain pattern (no line ends) in a run of bytes, with or without
// the A-Z/a-z case folding of plain search, at memchr speed.
#pragma once
#include <cstdint>
#include <string_view>

namespace quern {

// Whether pattern equals the bytes at t (which must hold pattern.size() bytes).
bool plain_equal(const uint8_t* t, std::string_view pattern, bool exact);
// The first start >= from of the pattern inside t[0..len), or -1.
int64_t plain_find(const uint8_t* t, int64_t len, int64_t from, std::string_view pattern, bool exact);
// The greatest start of the pattern lying wholly inside t[0..end), or -1.
int64_t plain_find_last(const uint8_t* t, int64_t end, std::string_view pattern, bool exact);

}  // namespace quern
