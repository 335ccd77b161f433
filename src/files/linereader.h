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
  // The next line. FILE_OK: ended by LF, `crlf` set when by CR LF. FILE_EOF:
  // the text after the last LF, after which there is nothing more.
  // FILE_ERROR: a read error. FILE_LONG_LINE: the line is longer than
  // `limit`; `line` holds its first `limit` bytes. The view lasts until the next call.
  int next(std::string_view& line, bool& crlf, int64_t limit);

 private:
  bool fill();

  int fd_ = -1;
  std::unique_ptr<char[]> block_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  bool error_ = false;
  std::string pending_;  // a line that runs over the end of a block
};

}  // namespace quern
