// The file-extension groups that decide the modes of a visited file.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace quern {

enum ExtensionGroup { EXT_C, EXT_FILL, EXT_CRLF, EXT_GROUPS };

struct ExtensionState {
  // Lower-case extensions without the dot, in the order they were added.
  std::array<std::vector<std::string>, EXT_GROUPS> groups;
  bool filled = false;  // the built-in extensions were put in
};

}  // namespace quern
