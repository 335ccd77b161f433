// Centring lines between the left edge and the fill column.
#pragma once

namespace quern {

// Centres the point's line (one undo record); the point stays on it.
int center_point_line();
int center_line(int flags, int n);
int center_region(int flags, int n);

}  // namespace quern
