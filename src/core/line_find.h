// Finding a line by its number, walking from the nearest line whose number is
// known (either end of the buffer or a remembered line), never from the top.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace quern {

// Line `number` of `bp` (1-based); count + 1 gives the header line. Null for
// any other number.
Line* line_at(Buffer* bp, int64_t number);

}  // namespace quern
