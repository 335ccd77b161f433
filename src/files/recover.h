// Recovery after a crash: the journal check at start-up, the *Unsaved* list,
// reading incremental copies back, and the clean-up at a normal end.
#pragma once
#include <string>

namespace quern {

// Reads the incremental copy of the file at `path` (expanded) into the
// buffer visiting it, made or found, which ends up current and modified.
int recover_path(const std::string& path, int flags);

// At a normal end: the journal of this run and every copy this run wrote go.
void autosave_end_of_run();

int recover_file(int flags, int n);
int recover_all_files(int flags, int n);
int crash_check(int flags, int n);
int crash_dolog(int flags, int n);

}  // namespace quern
