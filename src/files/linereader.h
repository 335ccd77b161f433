// An input file read in large blocks and cut into lines with the editor's
// line-end rules: LF ends a line, CR LF too (and says so), a lone CR is text.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quern {

// Results of the low-level file operations.
constexpr int FILE_OK = 0;            // a line ended by LF
constexpr int FILE_NOT_FOUND = 1;     // no such file
constexpr int FILE_EOF = 2;           // the last line (possibly empty)
constexpr int FILE_ERROR = 3;         // read or write error, or the file cannot be opened
constexpr int FILE_LONG_LINE = 4;     // a line longer than the limit
constexpr int FILE_IS_DIRECTORY = 5;

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // FILE_OK, FILE_NOT_FOUND (missing), FILE_IS_DIRECTORY or FILE_ERROR
  // (exists but cannot be read). Shows no message.
  int open(std::string_view path);
  // Reads a regular file that is already open (the descriptor stays the
  // caller's) from byte `start` on, without moving the descriptor's offset,
  // so that two readers can share one open file.
  int open_at(int fd, uint64_t start);
  // Bytes of a regular file as it was opened; 0 for anything else.
  uint64_t file_size() const { return fileSize_; }
  int fd() const { return fd_; }
  // Reading stops at byte `offset` as if the file ended there (FILE_EOF),
  // and at_stop() then says so; resume_at() goes on from any offset.
  void stop_at(uint64_t offset) { stop_ = offset; }
  bool at_stop() const { return eof_ && stop_ != NO_STOP && readSoFar_ >= stop_; }
  bool resume_at(uint64_t offset);
  // Bytes of the file read so far (from its start, whatever the reader began at).
  uint64_t read_so_far() const { return readSoFar_; }
  // The next line. FILE_OK: ended by LF, `crlf` set when by CR LF. FILE_EOF:
  // the text after the last LF, after which there is nothing more.
  // FILE_ERROR: a read error. FILE_LONG_LINE: the line is longer than
  // `limit`; `line` holds its first `limit` bytes. The view lasts until the next call.
  int next(std::string_view& line, bool& crlf, int64_t limit) {
    // The common case inline: a line that ends inside the block.
    if (pos_ < end_ && !error_) {
      size_t lf = next_newline(pos_);
      size_t n = lf - pos_;
      if (lf < end_ && static_cast<int64_t>(n) <= limit) {
        const char* start = block_.get() + pos_;
        pos_ = lf + 1;
        crlf = n > 0 && start[n - 1] == '\r';
        line = std::string_view(start, n - (crlf ? 1 : 0));
        return FILE_OK;
      }
    }
    return next_slow(line, crlf, limit);
  }

 private:
  int next_slow(std::string_view& line, bool& crlf, int64_t limit);
  bool fill();
  void make_block(size_t want);
  // Where the next LF at or after `from` is in the block, or end_.
  size_t next_newline(size_t from) {
    uint64_t m = lfBits_[from >> 6] >> (from & 63);
    if (m) return from + static_cast<size_t>(__builtin_ctzll(m));
    for (size_t w = (from >> 6) + 1; w < lfWords_; ++w)
      if (lfBits_[w]) return (w << 6) + static_cast<size_t>(__builtin_ctzll(lfBits_[w]));
    return end_;
  }
  // Marks the LFs of the block just read in lfBits_.
  void find_newlines();

  static constexpr uint64_t NO_STOP = UINT64_MAX;
  int fd_ = -1;
  bool ownFd_ = true;
  bool positioned_ = false;  // pread at readSoFar_ rather than read
  uint64_t stop_ = NO_STOP;
  std::unique_ptr<char[]> block_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  bool error_ = false;
  std::string pending_;  // a line that runs over the end of a block
  uint64_t fileSize_ = 0;   // of a regular file, as it was opened
  uint64_t readSoFar_ = 0;
  // One bit for each byte of the block that is an LF.
  std::unique_ptr<uint64_t[]> lfBits_;
  size_t lfWords_ = 0;
};

}  // namespace quern
