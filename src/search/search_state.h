// The search state shared by the search, incremental search, replace and
// line-filter commands: the pattern, the case code, the switches, and the
// last compiled regular expression.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace quern {

namespace regex {
struct Compiled;
}

constexpr int SEARCH_TEXT_MAX = 127;  // characters of a pattern or a replacement

// Last search directions.
constexpr int SEARCH_FORWARD = -1;
constexpr int SEARCH_BACKWARD = -2;
constexpr int SEARCH_NONE = -3;

// Bits of the case code.
constexpr int CASE_EXACT_SEARCH = 0x01;
constexpr int CASE_EXACT_REPLACE = 0x02;

struct SearchState {
  SearchState();
  ~SearchState();
  SearchState(const SearchState&) = delete;
  SearchState& operator=(const SearchState&) = delete;

  std::string pattern;
  std::string replacement;
  std::string scratch;            // the third text, emptied by set-case
  int caseCode = 0;
  bool regexOverride = false;
  int lastSearch = SEARCH_NONE;
  int32_t lastMatchLength = 0;
  bool visualMatch = false;
  bool allBuffers = true;
  bool findAfterReplace = false;
  bool isearchWrap = false;
  bool interrupt = false;
  bool insideReplace = false;     // set while replace-string runs its searches
  bool quietSearch = false;       // set by commands that run many searches
  // The last compiled expression and how many compiles were made (tests).
  std::unique_ptr<regex::Compiled> compiled;
  int64_t compiles = 0;
};

}  // namespace quern
