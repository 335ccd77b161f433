// State of the file subsystem: settings for saving, the editor's current
// directory and what each buffer last saw of its file on disk.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// One file or directory a dired buffer lists: its name on disk, bytes as
// they are (a name may hold blanks or control characters).
struct DiredEntry {
  std::string name;
  bool directory = false;
};

// Where a listing line shows an entry: the columns of its shown name.
struct DiredCell {
  int32_t column = 0;
  int32_t width = 0;
  int32_t entry = 0;
};

// What a dired buffer lists. Every listing line keeps its cells, so a key
// acts on the entry the line shows, after sorting and in multi-column
// listings alike.
struct DiredListing {
  std::string directory;  // with a trailing slash
  bool singleColumn = true;
  std::vector<DiredEntry> entries;
  std::unordered_map<const Line*, std::vector<DiredCell>> cells;
};

// The steps of a safe write, as a test may make one of them fail.
enum class WriteStep { Open, Write, Sync, Rename };

struct FileState {
  bool makeBackups = true;         // make-backup-files
  std::string currentDirectory;    // where relative names start; empty until first asked
  int64_t lineLimit = LINE_MAX_BYTES;  // longest line a reader accepts
  // Stamps of the visited files, by buffer; a buffer without one (never read,
  // or its file could not be examined) is never reported as changed on disk.
  std::unordered_map<const Buffer*, FileStamp> stamps;

  // Autosave: on, its interval in timer ticks, and a pass when the editor
  // loses the focus.
  bool autosaveOn = true;
  int autosaveTicks = 150;
  bool autosaveOnLoseFocus = true;
  int idleTicks = 0;              // ticks since the last pass
  bool autosaveRunning = false;   // a pass is under way
  bool focusPassPending = false;  // the focus went away: a pass at the next tick
  // The journal: written by this run, or taken over from a crashed run after
  // the user said to keep logging.
  bool journalWritten = false;
  bool journalClaimed = false;
  // Ask before an edit when the file changed on disk.
  bool checkTimestamps = false;
  // A temporary file of the safe writer that nothing changed for this many
  // seconds is the leftover of a run that was killed while writing.
  int64_t staleTempSeconds = 600;
  // When each file's leftovers were last looked for: a directory is read
  // for them at most once in that many seconds, not at every save.
  std::map<std::string, int64_t> staleTempLooks;

  // Dired: one listing per dired buffer, and the listing form.
  std::unordered_map<const Buffer*, DiredListing> dired;
  bool diredSingleColumn = true;

  // Test seam: when set and it returns true, that step of a safe write of
  // that target fails as a full disk would make it fail.
  std::function<bool(std::string_view target, WriteStep step)> writeFault;
};

}  // namespace quern
