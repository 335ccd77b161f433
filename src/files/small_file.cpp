// Whole-file reads of small settings files.
#include "files/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quern {

SmallRead read_small_file(const std::string& path, size_t limit, std::string& out) {
  out.clear();
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the S_ISREG check
  // then rejects it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? SmallRead::Missing : SmallRead::Error;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return SmallRead::Error;
  }
  // A file of exactly `limit` bytes is still accepted.
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return SmallRead::TooLarge;
  }
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out.clear();
      return SmallRead::Error;
    }
    if (n == 0) break;
    // The file may have grown since it was examined.
    if (out.size() + static_cast<size_t>(n) > limit) {
      ::close(fd);
      out.clear();
      return SmallRead::TooLarge;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return SmallRead::Ok;
}

// The views point into `text`, which must outlive them. "a\r\n\nb\n" gives "a", "" and "b": an
// empty line in the middle is kept, but the final LF starts no further line. Empty text gives no
// lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(at, end - at);
    // Only one CR is removed, so a line ending in CR CR LF keeps the first.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return lines;
}

}  // namespace quern
