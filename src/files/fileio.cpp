// Reading files into buffers in large blocks, each line allocated once.
#include "files/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/line.h"

namespace quern {
namespace {

constexpr size_t BLOCK = 1 << 16;

bool add_line(Buffer* bp, const char* text, size_t n) {
  if (n > 0 && text[n - 1] == '\r') --n;
  Line* lp = line_alloc(static_cast<int64_t>(n));
  if (!lp) return false;
  std::memcpy(lp->text(), text, n);
  line_link_before(bp, bp->headerLine, lp);
  return true;
}

}  // namespace

int read_file_to_buffer(Buffer* bp, std::string_view path) {
  std::string p(path);
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FILE_NOT_FOUND : FILE_ERROR;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return FILE_IS_DIRECTORY;
  }
  std::string pending;  // the start of a line that continues in the next block
  std::string block(BLOCK, '\0');
  int status = FILE_OK;
  for (;;) {
    ssize_t got = ::read(fd, block.data(), BLOCK);
    if (got < 0) {
      if (errno == EINTR) continue;
      status = FILE_ERROR;
      break;
    }
    if (got == 0) break;
    const char* data = block.data();
    size_t n = static_cast<size_t>(got);
    size_t start = 0;
    for (const char* nl; start < n && (nl = static_cast<const char*>(std::memchr(data + start, '\n', n - start)));) {
      size_t end = static_cast<size_t>(nl - data);
      bool ok;
      if (!pending.empty()) {
        pending.append(data + start, end - start);
        ok = add_line(bp, pending.data(), pending.size());
        pending.clear();
      } else {
        ok = add_line(bp, data + start, end - start);
      }
      if (!ok) {
        ::close(fd);
        return FILE_ERROR;
      }
      start = end + 1;
    }
    pending.append(data + start, n - start);
  }
  if (status == FILE_OK && !pending.empty() && !add_line(bp, pending.data(), pending.size())) status = FILE_ERROR;
  ::close(fd);
  return status;
}

}  // namespace quern
