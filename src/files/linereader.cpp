// Reading lines in blocks of up to a megabyte, splitting with memchr.
#include "files/linereader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quern {
namespace {

constexpr size_t BLOCK_MAX = size_t{1} << 20;
constexpr size_t BLOCK_MIN = size_t{1} << 12;

}  // namespace

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

int LineReader::open(std::string_view path) {
  std::string p(path);
  // Non-blocking only for the open, so that a FIFO does not hang the editor.
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FILE_NOT_FOUND : FILE_ERROR;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return FILE_ERROR;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return FILE_IS_DIRECTORY;
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  fd_ = fd;
  size_t want = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : BLOCK_MAX;
  capacity_ = std::clamp(want, BLOCK_MIN, BLOCK_MAX);
  block_.reset(new char[capacity_]);
  return FILE_OK;
}

bool LineReader::fill() {
  for (;;) {
    ssize_t got = ::read(fd_, block_.get(), capacity_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_ = true;
      return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(got);
    if (got == 0) eof_ = true;
    return true;
  }
}

int LineReader::next(std::string_view& line, bool& crlf, int64_t limit) {
  crlf = false;
  line = {};
  if (fd_ < 0 || error_) return FILE_ERROR;
  const size_t max = static_cast<size_t>(std::max<int64_t>(limit, 0));
  pending_.clear();
  bool spanning = false;
  for (;;) {
    if (pos_ < end_) {
      const char* start = block_.get() + pos_;
      size_t avail = end_ - pos_;
      const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
      size_t n = nl ? static_cast<size_t>(nl - start) : avail;
      // One byte over the limit may be the CR of a CR LF.
      if ((spanning ? pending_.size() : 0) + n > max + 1) {
        if (!spanning) pending_.clear();
        if (pending_.size() < max) pending_.append(start, std::min(n, max - pending_.size()));
        line = std::string_view(pending_).substr(0, max);
        error_ = true;  // nothing sensible follows a cut line
        return FILE_LONG_LINE;
      }
      if (nl) {
        if (spanning) {
          pending_.append(start, n);
          line = pending_;
        } else {
          line = std::string_view(start, n);
        }
        pos_ += n + 1;
        if (!line.empty() && line.back() == '\r') {
          line.remove_suffix(1);
          crlf = true;
        }
        if (line.size() > max) {
          line = line.substr(0, max);
          error_ = true;
          return FILE_LONG_LINE;
        }
        return FILE_OK;
      }
      pending_.append(start, n);
      spanning = true;
      pos_ = end_;
    }
    if (eof_) {
      line = pending_;
      if (line.size() > max) {
        line = line.substr(0, max);
        return FILE_LONG_LINE;
      }
      return FILE_EOF;
    }
    if (!fill()) return FILE_ERROR;
  }
}

}  // namespace quern
