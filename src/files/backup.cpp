// Making backup copies, through the safe writer so that a failed copy never
// leaves a half-written backup in place of a good one.
#include "files/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/editor.h"
#include "files/safewrite.h"
#include "minibuffer/echo.h"

namespace quern {

std::string backup_name(std::string_view fileName) { return std::string(fileName) + ".bak"; }

BackupResult make_backup(std::string_view fileName) {
  std::string source(fileName);
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? BackupResult::NoFile : BackupResult::Failed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return BackupResult::Failed;
  }
  // A file with one name gets the backup's name as a second one: no byte is
  // copied. Saving writes a new file and renames it over the old name, so the
  // backup keeps the old text; it has the file's permissions, being the file.
  if (st.st_nlink == 1 && link_in_place(source, backup_name(source))) {
    ::close(fd);
    return BackupResult::Made;
  }
  // Elsewhere a copy; it keeps the file's permissions: a private file has a private backup.
  SafeWriter out;
  bool ok = out.open(backup_name(source), &st);
  constexpr size_t CHUNK = size_t{1} << 20;
  std::unique_ptr<char[]> buf(new char[CHUNK]);
  while (ok) {
    ssize_t got = ::read(fd, buf.get(), CHUNK);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = out.write(std::string_view(buf.get(), static_cast<size_t>(got)));
  }
  ::close(fd);
  ok = ok && out.commit();
  if (!ok) out.abandon();
  return ok ? BackupResult::Made : BackupResult::Failed;
}

int make_backup_files(int flags, int n) {
  bool& on = ed().files.makeBackups;
  on = (flags & FF_ARG) ? n > 0 : !on;
  echo_message("Backup files %sabled", {on ? "en" : "dis"});
  return TRUE;
}

}  // namespace quern
