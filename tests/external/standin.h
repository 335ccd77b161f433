// A stand-in for an outside program (lp, xdg-email) on PATH: a script that
// records its arguments, the text of the file named last and the modes of
// that file and its directory.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/file_support.h"

namespace quern::test {

// PATH for the length of a test.
class PathScope {
 public:
  explicit PathScope(const std::string& path) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    setenv("PATH", path.c_str(), 1);
  }
  ~PathScope() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

// A directory with a stand-in `name` that writes its arguments (one per
// line), the text of its last argument and the modes of that file and its
// directory into files beside it, sleeps $STANDIN_SLEEP seconds and ends
// with $STANDIN_EXIT.
struct StandIn {
  test::ScratchDir d;
  explicit StandIn(const char* name) {
    mkdir((d / "bin").c_str(), 0700);
    const std::string script = d / (std::string("bin/") + name);
    test::put_file(script,
                   "#!/bin/sh\n"
                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; last=$a; done > '" + d / "args" + "'\n"
                   "/bin/cat \"$last\" > '" + d / "text" + "'\n"
                   "/usr/bin/stat -c %a \"$last\" \"${last%/*}\" > '" + d / "modes" + "'\n"
                   "/bin/sleep ${STANDIN_SLEEP:-0}\n"
                   "exit ${STANDIN_EXIT:-0}\n");
    chmod(script.c_str(), 0700);
  }
  std::string bin() const { return d / "bin"; }
  std::vector<std::string> args() const {
    std::vector<std::string> out;
    const std::string all = test::get_file(d / "args");
    for (size_t at = 0; at < all.size();) {
      const size_t nl = all.find('\n', at);
      out.push_back(all.substr(at, nl - at));
      at = nl + 1;
    }
    return out;
  }
};

}  // namespace quern::test
