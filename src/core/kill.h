// The kill buffer: the ring of kills that the deleting primitives feed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quern {

// Begins a new kill (the oldest is dropped when the ring is full).
void kill_start();
// Adds text after the kill / in front of it (the text keeps its order).
void kill_append(std::string_view text);
void kill_prepend(std::string_view text);
int kill_insert_char(int c, int direction);
int64_t kill_length();
// The current kill as one string.
std::string kill_text();

}  // namespace quern
