// Loading the window module: a terminal or batch start never maps Qt.
#include "app/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "startup/startup.h"
#include "winfront/win_entry.h"

#if !defined(QUERN_WINDOW_MODULE_DIR) || !defined(QUERN_WINDOW_MODULE_RELDIR)
#error "QUERN_WINDOW_MODULE_DIR and _RELDIR name the installed place of the window module"
#endif

namespace quern {
namespace {

// The places the module is looked for, in order: beside the running
// program, where an install puts it relative to the program (so that any
// install prefix works), and under the configured install prefix. Never the
// current directory, never a place taken from the environment.
std::vector<std::string> window_module_places() {
  std::vector<std::string> places;
  auto add = [&places](const std::string& path) {
    // Only absolute paths: nothing is looked up from the current directory.
    if (path.empty() || path[0] != '/') return;
    if (std::find(places.begin(), places.end(), path) == places.end()) places.push_back(path);
  };
  // The program directory ends in a slash; empty when /proc is not there.
  const std::string dir = program_directory();
  if (!dir.empty()) {
    add(dir + QUERN_WINDOW_MODULE);
    add(dir + QUERN_WINDOW_MODULE_RELDIR "/" QUERN_WINDOW_MODULE);
  }
  add(QUERN_WINDOW_MODULE_DIR "/" QUERN_WINDOW_MODULE);
  return places;
}

// The entry of the first module found; null after saying why on stderr.
QuernWindowEntry load_entry() {
  for (const std::string& path : window_module_places()) {
    if (access(path.c_str(), F_OK) != 0) continue;
    // Every symbol is bound now, so a module that does not fit this program
    // fails here, with a reason, and not in the middle of a session.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      std::fprintf(stderr, "wqrn: no window (%s)\n", dlerror());
      return nullptr;
    }
    dlerror();
    auto entry = reinterpret_cast<QuernWindowEntry>(dlsym(module, QUERN_WINDOW_ENTRY));
    if (!entry) {
      const char* why = dlerror();
      std::fprintf(stderr, "wqrn: no window (%s)\n", why ? why : QUERN_WINDOW_ENTRY " is missing");
      dlclose(module);
      return nullptr;
    }
    return entry;
  }
  std::string places;
  for (const std::string& path : window_module_places()) places += (places.empty() ? "" : ", ") + path;
  std::fprintf(stderr, "wqrn: no window (%s not found: %s)\n", QUERN_WINDOW_MODULE, places.c_str());
  return nullptr;
}

}  // namespace

int run_window_module(const std::vector<std::string>& words) {
  QuernWindowEntry entry = load_entry();
  if (!entry) return QUERN_NO_WINDOW;
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& w : words) argv.push_back(w.c_str());
  return entry(static_cast<int>(argv.size()), argv.data());
}

}  // namespace quern
