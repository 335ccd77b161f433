// egrep: the helper egrep16 run as the background job; its log lists the
// files that match.
#pragma once

#include <string>

namespace quern {

// The words egrep was run with last (at first those of QNGREPCMD): its
// prompt starts with them.
std::string& grep_kept_args();

int egrep(int flags, int n);

}  // namespace quern
