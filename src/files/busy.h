// The yield rule of long loops: once start-up is over, let the front end run
// now and then so that the screen stays alive and C-g can stop the loop.
#pragma once
#include <chrono>
#include <cstdint>

namespace quern {

class BusyYield {
 public:
  BusyYield();
  // Counts one step; true when the loop may be stopped and the user typed
  // C-g (the C-g is then taken out of the input).
  bool step(bool stoppable = true) {
    if (!enabled_ || ++count_ < every_) return false;
    return yield(stoppable);
  }
  // As step, but looks now (at most once each yield period), for a loop
  // that waits rather than counts.
  bool look(bool stoppable = true) {
    if (!enabled_) return false;
    return yield(stoppable);
  }

 private:
  bool yield(bool stoppable);

  std::chrono::steady_clock::time_point last_;
  int64_t count_ = 0;
  bool enabled_;    // only once start-up is over
  int64_t every_;   // steps between looks at the clock
};

}  // namespace quern
