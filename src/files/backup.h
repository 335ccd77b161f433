// Backup copies: before the first save of a visited file, the file as it was
// is copied to its name with ".bak" appended.
#pragma once
#include <string>
#include <string_view>

namespace quern {

enum class BackupResult {
  Made,     // the copy is in place
  NoFile,   // there was no file to copy (a new file): nothing to do
  Failed,   // the copy could not be written; the message said why
};

std::string backup_name(std::string_view fileName);
BackupResult make_backup(std::string_view fileName);

int make_backup_files(int flags, int n);

}  // namespace quern
