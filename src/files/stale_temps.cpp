// Removing what a killed run's safe writer left behind.
//
// A temporary file's name says nothing about the process that made it, so a
// leftover is told by its age: the writer changes its file with every block
// it writes, and one that has not changed for minutes belongs to no live
// write. Should a write ever stall that long all the same, its rename finds
// the temporary file gone and the save fails with the old file in place:
// nothing is lost either way.
#include "files/stale_temps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/editor.h"
#include "files/backup.h"
#include "files/filename.h"
#include "files/incremental.h"
#include "files/safewrite.h"

namespace quern {
namespace {

constexpr std::string_view TEMP_MARK = ".qrn";
constexpr size_t TEMP_SUFFIX = 8;

bool suffix_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The files whose temporaries may lie about, by directory: the file itself
// and the copies kept of it, each where its writer puts its temporary.
struct Place {
  std::string dir;
  std::vector<std::string> bases;
};

std::vector<Place> places_of(std::string_view path) {
  std::vector<Place> places;
  for (const std::string& name : {std::string(path), backup_name(path), incremental_name(path)}) {
    if (name.empty()) continue;
    const std::string target = resolve_link_target(name);
    std::string dir(file_directory_part(target));
    std::string base(file_base_name(target));
    if (base.empty()) continue;
    if (dir.empty()) dir = "./";
    Place* at = nullptr;
    for (Place& p : places)
      if (p.dir == dir) at = &p;
    if (!at) at = &places.emplace_back(Place{dir, {}});
    at->bases.push_back(std::move(base));
  }
  return places;
}

bool is_leftover(int dirFd, const char* name, uid_t user, std::time_t cutoff) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // The status change time moves with every write, and with the link a
  // backup temporary is made by; a user cannot set it back.
  return S_ISREG(st.st_mode) && st.st_uid == user && st.st_ctim.tv_sec <= cutoff;
}

int clean_place(const Place& place, std::time_t cutoff) {
  const int dirFd = ::open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* d = ::fdopendir(dirFd);
  if (!d) {
    ::close(dirFd);
    return 0;
  }
  const uid_t user = ::geteuid();
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    bool ours = false;
    for (const std::string& base : place.bases) ours = ours || is_safe_writer_temp(e->d_name, base);
    // unlinkat removes the name only: never what a link might point to.
    if (ours && is_leftover(dirFd, e->d_name, user, cutoff) && ::unlinkat(dirFd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace

bool is_safe_writer_temp(std::string_view name, std::string_view base) {
  if (base.empty() || name.size() != 1 + base.size() + TEMP_MARK.size() + TEMP_SUFFIX) return false;
  if (name[0] != '.' || name.substr(1, base.size()) != base) return false;
  if (name.substr(1 + base.size(), TEMP_MARK.size()) != TEMP_MARK) return false;
  for (char c : name.substr(name.size() - TEMP_SUFFIX))
    if (!suffix_char(c)) return false;
  return true;
}

int remove_stale_temps(std::string_view path) {
  if (path.empty()) return 0;
  FileState& fs = ed().files;
  const std::time_t now = std::time(nullptr);
  auto [look, first] = fs.staleTempLooks.try_emplace(std::string(path), now);
  if (!first) {
    if (now - look->second < fs.staleTempSeconds) return 0;
    look->second = now;
  }
  const std::time_t cutoff = now - static_cast<std::time_t>(fs.staleTempSeconds);
  int removed = 0;
  for (const Place& place : places_of(path)) removed += clean_place(place, cutoff);
  return removed;
}

}  // namespace quern
