// Waiting for an outside program with the screen alive, so that a program
// that hangs never freezes the editor: C-g ends the wait.
#pragma once
#include <sys/types.h>

namespace quern {

enum class ChildWait {
  Ended,   // the program ended; its wait status is given
  Quit,    // the user typed C-g (taken out of the input); it still runs
  Failed,  // it could not be waited for
};

ChildWait wait_child_or_quit(pid_t pid, int& status);

// Ends a program started by spawn_process (a session of its own, so its
// children go too) and collects it.
void end_child(pid_t pid);

}  // namespace quern
