// Starting a second thread where the system may refuse one (a process or
// memory limit): the work then stays on the editor's thread.
#pragma once
#include <system_error>
#include <thread>
#include <utility>

namespace quern {

// Starts `t` running `f`; false when no thread could be started.
template <class F>
bool start_thread(std::thread& t, F&& f) {
  try {
    t = std::thread(std::forward<F>(f));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace quern
