// The keyboard macro being recorded or played, and the named macros.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"

namespace quern {

constexpr size_t MACRO_ENTRIES_MAX = 256;

// A command, or (after universal-argument) the count for the next command.
struct MacroEntry {
  CommandFn command = nullptr;
  int count = 0;
};

struct Macro {
  std::string name;
  std::vector<MacroEntry> entries;
  std::vector<std::string> texts;  // typed text and prompt answers, in order
};

struct MacroState {
  Macro current;
  bool exists = false;  // a macro was ever started
  bool playing = false;
  std::vector<Macro> named;
  std::string lastFile;
  // The command recorded last took its typed key as its own text line: the
  // self-insert it does inside records nothing.
  bool keyRecorded = false;
};

}  // namespace quern
