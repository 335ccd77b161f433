// Word abbreviations: the table, expansion as words are typed in abbrev
// mode, the list buffer and the abbreviation file.
#pragma once
#include <string>
#include <string_view>

namespace quern {

constexpr size_t ABBREV_MAX = 126;     // what the abbreviation prompt holds
constexpr size_t EXPANSION_MAX = 255;  // the longest expansion

// An abbreviation is typed as a word: not empty, no blanks, no control bytes.
bool abbrev_valid(std::string_view abbrev);
// Adds an entry, asking before it replaces an existing one. TRUE when added,
// ABORT when the user kept the old one.
int abbrev_add(const std::string& abbrev, const std::string& expansion, int flags);
// The expansion of `abbrev`, or null.
const std::string* abbrev_lookup(std::string_view abbrev);

int add_abbrev(int flags, int n);
int expand_abbrev(int flags, int n);
int kill_abbrevs(int flags, int n);
int list_abbrevs(int flags, int n);
int edit_abbrevs(int flags, int n);
int toggle_abbrev_insert(int flags, int n);
int read_abbrev_file(int flags, int n);
int write_abbrev_file(int flags, int n);

}  // namespace quern
