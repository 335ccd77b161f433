// Where the programs under test are.
#include "support/paths.h"

#include <unistd.h>

namespace quern::test {

const std::string& build_dir() {
  static const std::string dir = [] {
    std::string buf(4096, '\0');
    // readlink adds no terminator, so the string is cut to the n bytes written; /b/run then gives
    // /b/. On failure the current directory is used instead.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return std::string("./");
    buf.resize(static_cast<size_t>(n));
    return buf.substr(0, buf.rfind('/') + 1);
  }();
  return dir;
}

const std::string& wqrn_path() {
  static const std::string path = build_dir() + "wqrn";
  return path;
}

}  // namespace quern::test
