// State of the minor-mode commands and the abbreviation table.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"

namespace quern {

// The modes and overwrite flag every new buffer starts with.
struct ModeState {
  std::array<Mode*, MAX_MODES> defaults{};  // entries 1..defaultCount are used
  int defaultCount = 0;
  uint8_t defaultFlags = 0;                 // only BF_OVERWRITE
};

struct Abbrev {
  std::string abbrev;
  std::string expansion;
};

struct AbbrevState {
  std::vector<Abbrev> table;  // newest first; abbreviations are unique
  bool appendChar = false;    // insert the key that triggered an expansion
  std::string fileName;       // the file the prompts offer; made on first use
};

}  // namespace quern
