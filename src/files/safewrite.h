// Writing a file without ever leaving it half written: the text goes to a
// temporary file beside the target, which takes the target's place only once
// every write, flush, sync and close succeeded.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace quern {

// The file a write to `path` lands in: symbolic links followed to the end.
std::string resolve_link_target(std::string_view path);

// Gives the file `existing` the name `path` as well (a hard link), replacing
// whatever `path` named in one step; symbolic links are followed on both
// sides. False, with nothing changed, where the file system cannot.
bool link_in_place(std::string_view existing, std::string_view path);

class WriteBehind;  // hands full buffers to the system on a second thread

// Bytes of a write buffer: aligned to pages, as writes that bypass the
// system's cache need them.
struct FreeBytes {
  void operator()(char* p) const;
};
using WriteBytes = std::unique_ptr<char[], FreeBytes>;

class SafeWriter {
 public:
  SafeWriter();
  ~SafeWriter();  // abandons an unfinished write
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  // Starts a write of `path`. The new file gets the permissions of
  // `permissionsOf` when given, else those of the file it replaces, else the
  // defaults for a new file. On failure shows "Cannot open file [%s] for
  // writing." and returns false.
  bool open(std::string_view path, const struct stat* permissionsOf = nullptr);
  // Buffered; false once anything failed ("Write I/O error!" is shown once).
  bool write(std::string_view bytes) {
    if (bytes.size() <= room_ && fd_ >= 0 && !failed_) {
      char* to = buf_.get() + used_;
      if (bytes.size() <= 16) {
        for (size_t i = 0; i < bytes.size(); ++i) to[i] = bytes[i];  // line ends: no call
      } else {
        std::memcpy(to, bytes.data(), bytes.size());
      }
      used_ += bytes.size();
      room_ -= bytes.size();
      return true;
    }
    return write_slow(bytes);
  }
  // A line's text and its end in one step: the common case of writing a
  // buffer, inline.
  bool write_line(const uint8_t* text, size_t n, std::string_view eol) {
    size_t total = n + eol.size();
    if (total <= room_ && fd_ >= 0 && !failed_) {
      char* to = buf_.get() + used_;
      std::memcpy(to, text, n);
      to[n] = eol[0];
      if (eol.size() > 1) to[n + 1] = eol[1];
      used_ += total;
      room_ -= total;
      return true;
    }
    return write(std::string_view(reinterpret_cast<const char*>(text), n)) && write(eol);
  }
  // Puts the file in place. False, with "Write I/O error!", when any step
  // failed: the target is then as it was before.
  bool commit();
  // Drops the temporary file; the target stays as it was.
  void abandon();
  bool failed() const { return failed_; }

 private:
  bool write_slow(std::string_view bytes);
  bool flush_buffer();
  bool write_out(const char* p, size_t n);
  bool settle_behind();
  void start_behind();
  bool finish_writes();
  void fail();

  int fd_ = -1;
  bool inPlace_ = false;  // a device or FIFO is written directly
  bool failed_ = false;
  std::string shownName_;
  std::string target_;
  std::string temp_;
  WriteBytes buf_;
  WriteBytes spare_;  // filled while buf_ is written behind
  std::unique_ptr<WriteBehind> behind_;
  bool direct_ = false;    // the file is written past the system's cache
  uint64_t handed_ = 0;    // bytes handed to the system or to the second thread, in order
  size_t used_ = 0;
  size_t room_ = 0;  // free bytes in buf_
  uint64_t kicked_ = 0;  // of the bytes handed, those whose writing to the disk was started
};

}  // namespace quern
