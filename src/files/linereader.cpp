// Reading lines in blocks of up to a megabyte. Line ends are found 64 bytes
// at a time: for short lines that is several times quicker than a memchr
// call per line.
#include "files/linereader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quern {
namespace {

constexpr size_t BLOCK_MAX = size_t{1} << 20;
constexpr size_t BLOCK_MIN = size_t{1} << 12;
constexpr size_t STRETCH = 64;

// One bit for each LF among the 64 bytes at `p`.
uint64_t newline_bits(const char* p) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  auto part = [&](int i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))));
  };
  return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
#else
  uint64_t bits = 0;
  for (size_t i = 0; i < STRETCH; ++i) bits |= static_cast<uint64_t>(p[i] == '\n') << i;
  return bits;
#endif
}

}  // namespace

void LineReader::find_newlines() {
  lfWords_ = (end_ + STRETCH - 1) / STRETCH;
  const char* p = block_.get();
  for (size_t w = 0; w < lfWords_; ++w) lfBits_[w] = newline_bits(p + w * STRETCH);  // the block is padded
  if (end_ % STRETCH) lfBits_[lfWords_ - 1] &= (uint64_t{1} << (end_ % STRETCH)) - 1;
}

LineReader::~LineReader() {
  if (fd_ >= 0 && ownFd_) ::close(fd_);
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
  fileSize_ = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  make_block(want);
  return FILE_OK;
}

int LineReader::open_at(int fd, uint64_t start) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return FILE_ERROR;
  fd_ = fd;
  ownFd_ = false;
  positioned_ = true;
  fileSize_ = static_cast<uint64_t>(st.st_size);
  readSoFar_ = start;
  make_block(fileSize_ > start ? static_cast<size_t>(fileSize_ - start) + 1 : BLOCK_MIN);
  return FILE_OK;
}

bool LineReader::resume_at(uint64_t offset) {
  if (fd_ < 0) return false;
  if (!positioned_ && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = true;
    return false;
  }
  readSoFar_ = offset;
  stop_ = NO_STOP;
  pos_ = end_ = 0;
  eof_ = error_ = false;
  pending_.clear();
  return true;
}

void LineReader::make_block(size_t want) {
  capacity_ = std::clamp(want, BLOCK_MIN, BLOCK_MAX);
  size_t words = (capacity_ + STRETCH - 1) / STRETCH;
  block_.reset(new char[words * STRETCH]());
  // One word more than the block needs: next_newline may look at the word
  // just past the text.
  lfBits_.reset(new uint64_t[words + 1]());
}

bool LineReader::fill() {
  for (;;) {
    size_t want = capacity_;
    if (stop_ != NO_STOP) want = static_cast<size_t>(std::min<uint64_t>(want, stop_ > readSoFar_ ? stop_ - readSoFar_ : 0));
    ssize_t got = want == 0 ? 0
                  : positioned_ ? ::pread(fd_, block_.get(), want, static_cast<off_t>(readSoFar_))
                                : ::read(fd_, block_.get(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_ = true;
      return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(got);
    readSoFar_ += static_cast<uint64_t>(got);
    find_newlines();
    if (got == 0) eof_ = true;
    return true;
  }
}

int LineReader::next_slow(std::string_view& line, bool& crlf, int64_t limit) {
  crlf = false;
  line = {};
  if (fd_ < 0 || error_) return FILE_ERROR;
  const size_t max = static_cast<size_t>(std::max<int64_t>(limit, 0));
  pending_.clear();
  bool spanning = false;
  for (;;) {
    if (pos_ < end_) {
      const char* start = block_.get() + pos_;
      size_t lf = next_newline(pos_);
      bool nl = lf < end_;
      size_t n = lf - pos_;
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
      if (!spanning && fileSize_ > readSoFar_) {
        // A line that runs past the block: room for the rest of the file at
        // most (so a file of one long line is copied once), the limit at most.
        size_t rest = n + static_cast<size_t>(fileSize_ - readSoFar_);
        pending_.reserve(std::min(rest, max + 1));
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
