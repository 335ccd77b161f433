// State of the file subsystem: settings for saving, the editor's current
// directory and what each buffer last saw of its file on disk.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/line.h"

namespace quern {

// What a file looked like when a buffer last read or wrote it. A file counts
// as changed on disk when its modification time or its size differs.
struct FileStamp {
  int64_t mtimeNs = 0;
  int64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
};

struct FileState {
  bool makeBackups = true;         // make-backup-files
  std::string currentDirectory;    // where relative names start; empty until first asked
  int64_t lineLimit = LINE_MAX_BYTES;  // longest line a reader accepts
  // Stamps of the visited files, by buffer; a buffer without one (never read,
  // or its file could not be examined) is never reported as changed on disk.
  std::unordered_map<const Buffer*, FileStamp> stamps;
};

}  // namespace quern
