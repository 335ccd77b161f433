// egrep: the helper egrep16 run as the background job; its log lists the
// files that match.
#pragma once

namespace quern {

int egrep(int flags, int n);

}  // namespace quern
