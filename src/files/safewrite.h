// Writing a file without ever leaving it half written: the text goes to a
// temporary file beside the target, which takes the target's place only once
// every write, flush, sync and close succeeded.
#pragma once
#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

namespace quern {

// The file a write to `path` lands in: symbolic links followed to the end.
std::string resolve_link_target(std::string_view path);

class SafeWriter {
 public:
  SafeWriter() = default;
  ~SafeWriter();  // abandons an unfinished write
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  // Starts a write of `path`. The new file gets the permissions of
  // `permissionsOf` when given, else those of the file it replaces, else the
  // defaults for a new file. On failure shows "Cannot open file [%s] for
  // writing." and returns false.
  bool open(std::string_view path, const struct stat* permissionsOf = nullptr);
  // Buffered; false once anything failed ("Write I/O error!" is shown once).
  bool write(std::string_view bytes);
  // Puts the file in place. False, with "Write I/O error!", when any step
  // failed: the target is then as it was before.
  bool commit();
  // Drops the temporary file; the target stays as it was.
  void abandon();
  bool failed() const { return failed_; }

 private:
  bool flush_buffer();
  void fail();

  int fd_ = -1;
  bool inPlace_ = false;  // a device or FIFO is written directly
  bool failed_ = false;
  std::string shownName_;
  std::string target_;
  std::string temp_;
  std::unique_ptr<char[]> buf_;
  size_t used_ = 0;
};

}  // namespace quern
