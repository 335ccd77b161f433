// Helpers for the autosave, recovery and reread tests: an editor whose home
// and current directory are one fresh directory, and a clock the test moves.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <string>

#include "files/file_support.h"
#include "files/incremental.h"
#include "files/journal.h"
#include "startup/timer.h"

namespace quern::test {

constexpr int64_t INTERVAL_MS = 15000;  // the default interval, 150 ticks
constexpr int64_t TICK_MS = 100;

struct AutosaveEditor : FileEditor {
  AutosaveEditor() { t.editor().startup.homeDir = d.dir(); }
  std::string journal() { return get_file(d / "quern.inc"); }
  bool has(std::string_view name) {
    struct stat st {};
    return ::lstat((d / name).c_str(), &st) == 0;
  }
  // Lets the interval go by, and one tick more: the pass runs.
  void pass_interval() { clock_advance(INTERVAL_MS + TICK_MS); }
};

// The journal holding these paths, one line each.
inline std::string journal_of(std::initializer_list<std::string> paths) {
  std::string out;
  for (const std::string& p : paths) out += journal_line(p) + "\n";
  return out;
}

// Sets the modification time of `path`, `seconds` from now (negative: ago).
inline void set_mtime(const std::string& path, int seconds) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct timespec times[2] = {now, now};
  times[1].tv_sec += seconds;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace quern::test
