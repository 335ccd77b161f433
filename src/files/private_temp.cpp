// Private temporary directories.
#include "files/private_temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quern {

std::string safe_file_name(std::string_view name) {
  std::string s(name.substr(0, 200));
  for (char& c : s)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  if (s.empty() || s == "." || s == "..") s = "text";
  return s;
}

bool PrivateTempDir::create() {
  // An earlier directory goes first, or its path would be lost; dir_ stays empty if a step below
  // fails.
  remove();
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string templ = base + "/quern-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return false;  // mkdtemp makes it 0700
  dir_ = buf.data();
  return true;
}

std::string PrivateTempDir::path(std::string_view name) const { return dir_ + "/" + safe_file_name(name); }

void PrivateTempDir::remove() {
  if (dir_.empty()) return;
  const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    if (DIR* d = fdopendir(fd)) {
      // Names are gathered before any unlink, since deleting during readdir may upset the walk.
      std::vector<std::string> names;
      while (dirent* e = readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
      }
      for (const std::string& n : names) unlinkat(dirfd(d), n.c_str(), 0);
      closedir(d);
    } else {
      // Only when fdopendir failed: otherwise closedir has closed fd.
      close(fd);
    }
  }
  rmdir(dir_.c_str());
  dir_.clear();
}

}  // namespace quern
