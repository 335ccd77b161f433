// Incremental copies beside the files: names, writing, and the checks that
// keep a copy left by a crash from being lost.
#include "files/incremental.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/editor.h"
#include "files/filename.h"
#include "files/filestamp.h"
#include "files/filewrite.h"
#include "files/journal.h"
#include "files/safewrite.h"
#include "minibuffer/echo.h"
#include "startup/startup.h"

namespace quern {
namespace {

// Characters a buffer name may hold that a file name should not.
constexpr std::string_view kNotInFileNames = "*?<>:/\"|";

// The same scale as FileStamp::mtimeNs, so that the two can be compared directly.
int64_t mtime_ns(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// lstat looks at a symbolic link itself, not its target, so the S_ISREG tests of the callers turn
// links away.
bool lstat_of(const std::string& path, struct stat& st) { return !path.empty() && ::lstat(path.c_str(), &st) == 0; }

bool trusted(const struct stat& st, std::string_view fileName) {
  if (!S_ISREG(st.st_mode)) return false;
  if (st.st_uid == ::geteuid()) return true;
  struct stat file {};
  // A copy owned by somebody else passes only while the file exists and has that same owner; once
  // the file is gone, only this user's copies pass.
  return ::stat(std::string(fileName).c_str(), &file) == 0 && file.st_uid == st.st_uid;
}

// Besides the files of other buffers, anything on disk under the candidate's name or its
// incremental name takes it, even a dangling link. The buffer itself is skipped, so its own file
// name does not count against it.
bool name_taken(const std::string& candidate, const Buffer* self) {
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next)
    if (bp != self && !bp->fileName.empty() && same_file(bp->fileName, candidate)) return true;
  struct stat st {};
  return lstat_of(candidate, st) || lstat_of(incremental_name(candidate), st);
}

}  // namespace

std::string incremental_name(std::string_view fileName) {
  if (fileName.empty()) return {};
  std::string_view dir = file_directory_part(fileName);
  std::string_view base = file_base_name(fileName);
  // Searched in the last component only, so a dot in a directory does not count: "/a.d/make" gives
  // "/a.d/make.%%#". For ".profile" the dot is at 0 and the result is ".%%profile".
  size_t dot = base.rfind('.');
  std::string result;
  if (dot == std::string_view::npos)
    result = std::string(fileName) + ".%%#";
  else if (dot + 1 == base.size())
    result = std::string(fileName) + "%%#";
  else
    result = std::string(dir) + std::string(base.substr(0, dot)) + ".%%" + std::string(base.substr(dot + 1));
  return result == fileName ? std::string() : result;
}

void set_incremental_name(Buffer* bp) { bp->incName = incremental_name(bp->fileName); }

std::string unnamed_buffer_file_name(const Buffer* bp) {
  // "*scratch*" becomes "scratch". Dropping slashes also keeps the file directly in the chosen
  // directory.
  std::string base;
  for (char c : bp->name)
    if (kNotInFileNames.find(c) == std::string_view::npos) base += c;
  std::string dir = current_directory();
  // Creating a file takes both write and search permission on the directory.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    // Somewhere the copy can be written beats a name that can never be saved.
    const std::string& home = ed().startup.homeDir;
    dir = home.empty() ? home_directory() : home;
  }
  if (dir.empty() || dir.back() != '/') dir += '/';
  // Names are tried in the order "scratch.qrn", "scratch-2.qrn", "scratch-3.qrn".
  std::string candidate = dir + base + ".qrn";
  for (int i = 2; name_taken(candidate, bp) && i < 10000; ++i)
    candidate = dir + base + "-" + std::to_string(i) + ".qrn";
  return candidate;
}

void check_incremental(Buffer* bp) {
  // Worked out from the file name, because incName is cleared next and may still belong to an
  // earlier file.
  std::string inc = incremental_name(bp->fileName);
  bp->incName.clear();
  struct stat st {};
  // An empty name fails in lstat_of, so a buffer without a file ends here.
  if (!lstat_of(inc, st) || !S_ISREG(st.st_mode)) return;
  auto file = file_stamp(bp->fileName);
  if (!trusted(st, bp->fileName)) return;
  // Equal times count as an older copy, which is deleted. When the file is gone there is no stamp,
  // and the copy is kept and announced.
  if (file && file->mtimeNs >= mtime_ns(st)) {
    // The file was written after the copy: the copy holds nothing newer.
    ::unlink(inc.c_str());
    return;
  }
  echo_message("Incremental save file found; consider recover-file...");
}

bool incremental_is_foreign(const Buffer* bp) {
  if (bp->stateFlags & BF_INCFILE) return false;
  std::string inc = bp->incName.empty() ? incremental_name(bp->fileName) : bp->incName;
  struct stat st {};
  if (!lstat_of(inc, st)) return false;
  // A copy that fails the ownership or file type test counts as foreign whatever its age, so it is
  // not overwritten.
  if (!trusted(st, bp->fileName)) return true;
  auto file = file_stamp(bp->fileName);
  // Strictly newer, the counterpart of check_incremental, which deletes a copy of equal time.
  return !file || mtime_ns(st) > file->mtimeNs;
}

bool trusted_copy(const std::string& incName, std::string_view fileName) {
  struct stat st {};
  return lstat_of(incName, st) && trusted(st, fileName);
}

bool write_incremental(Buffer* bp) {
  const std::string& inc = bp->incName;
  struct stat st {};
  // Nothing at that path yet is fine; only something there that is not a regular file is refused.
  if (inc.empty() || (lstat_of(inc, st) && !S_ISREG(st.st_mode))) return false;
  // The copy is as private as the file, and stays writable for the next pass.
  struct stat like {};
  bool fileThere = ::stat(bp->fileName.c_str(), &like) == 0 && S_ISREG(like.st_mode);
  // A file with mode 0444 gets a copy with 0644, while 0600 stays 0600.
  if (fileThere) like.st_mode |= S_IRUSR | S_IWUSR;
  SafeWriter out;
  if (!out.open(inc, fileThere ? &like : nullptr)) return false;
  bool crlf = bp->stateFlags & BF_CRLF;
  if (!write_buffer_lines(out, bp, nullptr, crlf) || !out.commit()) {
    out.abandon();
    return false;
  }
  return true;
}

bool remove_incremental(Buffer* bp) {
  bool removed = false;
  // BF_INCFILE marks a copy written in this run; without it nothing is deleted. The flag and the
  // name are cleared below even when unlink fails.
  if ((bp->stateFlags & BF_INCFILE) && !bp->incName.empty()) removed = ::unlink(bp->incName.c_str()) == 0;
  bp->stateFlags &= static_cast<uint8_t>(~BF_INCFILE);
  bp->incName.clear();
  return removed;
}

void autosave_forget_buffer(Buffer* bp) {
  // Read first, because remove_incremental clears the flag. The journal is written after that,
  // since write_journal lists the buffers that still carry the flag and this one must drop out.
  bool had = bp->stateFlags & BF_INCFILE;
  remove_incremental(bp);
  if (had) write_journal();
}

}  // namespace quern
