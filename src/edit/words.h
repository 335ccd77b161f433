// Words: moving over them, changing their case, killing and swapping them,
// and the case commands of the region.
#pragma once

namespace quern {

// Whether the point is on a word character (never at a line's end).
bool in_word();

int forward_word(int flags, int n);
int backward_word(int flags, int n);
int upcase_word(int flags, int n);
int downcase_word(int flags, int n);
int capitalize_word(int flags, int n);
int kill_word(int flags, int n);
int backward_kill_word(int flags, int n);
int transpose_words(int flags, int n);
int upcase_region(int flags, int n);
int downcase_region(int flags, int n);

}  // namespace quern
