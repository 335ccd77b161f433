// A directory of our own for files handed to other programs (print and mail
// files): made with mode 0700 under $TMPDIR (else /tmp), its files with mode
// 0600, and everything removed when the object ends.
#pragma once
#include <string>
#include <string_view>

namespace quern {

class PrivateTempDir {
 public:
  PrivateTempDir() = default;
  ~PrivateTempDir() { remove(); }
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  // Makes the directory; false (errno set) when it cannot be made.
  bool create();
  // The path of `name` inside it. The name is made safe for one path
  // component: '/' and control characters become '_', and "", "." and ".."
  // become "text".
  std::string path(std::string_view name) const;
  const std::string& dir() const { return dir_; }
  // Removes the directory with the files in it.
  void remove();

 private:
  std::string dir_;
};

// `name` as one path component (see PrivateTempDir::path).
std::string safe_file_name(std::string_view name);

}  // namespace quern
