// File stamps: modification time in nanoseconds, size and identity.
#include "files/filestamp.h"

#include <sys/stat.h>

#include <string>

#include "core/editor.h"

namespace quern {

std::optional<FileStamp> file_stamp(std::string_view path) {
  if (path.empty()) return std::nullopt;
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
  FileStamp s;
  // The cast comes before the multiplication to keep it in 64 bits: 2 seconds and 5 nanoseconds
  // give 2000000005.
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.size = static_cast<int64_t>(st.st_size);
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  return s;
}

void store_file_time(std::string_view path, Buffer* bp) {
  auto& stamps = ed().files.stamps;
  if (auto s = file_stamp(path))
    stamps[bp] = *s;
  else
    stamps.erase(bp);
}

// Stamps are keyed by the buffer's address, so an entry left behind could be taken for that of a
// later buffer at the same address.
void forget_file_time(Buffer* bp) { ed().files.stamps.erase(bp); }

bool file_changed_on_disk(Buffer* bp) {
  if ((bp->flags & BF_TEMPORARY) || bp->fileName.empty()) return false;
  auto& stamps = ed().files.stamps;
  auto it = stamps.find(bp);
  if (it == stamps.end()) return false;
  auto now = file_stamp(bp->fileName);
  if (!now) return false;
  // Any difference counts, not just a later time, so a file put back with an older date is noticed
  // too.
  return now->mtimeNs != it->second.mtimeNs || now->size != it->second.size;
}

}  // namespace quern
