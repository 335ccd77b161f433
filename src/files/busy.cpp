// The yield rule shared by the file readers and writers.
#include "files/busy.h"

#include <algorithm>

#include "core/editor.h"
#include "dispatch/keys.h"

namespace quern {

// Steps are counted so that the clock is read only now and then; once yieldRate milliseconds have
// passed since the last turn, the front end runs and a waiting C-g is looked for.
BusyYield::BusyYield()
    : last_(std::chrono::steady_clock::now()), enabled_(ed().text.startupFinished), every_(ed().text.yieldRate / 2) {}

bool BusyYield::yield(bool stoppable) {
  TextState& t = ed().text;
  count_ = 0;
  auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(t.yieldRate)) return false;
  last_ = now;
  ed().fe().wait_input(0);
  if (!stoppable) return false;
  auto& input = ed().queues.input;
  auto quit = std::find(input.begin(), input.end(), CTRL('G'));
  if (quit == input.end()) return false;
  // Only the first C-g is taken out; keys typed before it stay queued.
  input.erase(quit);
  return true;
}

}  // namespace quern
