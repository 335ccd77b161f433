// Writing and deleting the journal, one whole path per line.
#include "files/journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/editor.h"
#include "display/display.h"
#include "files/autosave.h"
#include "files/recover.h"
#include "files/safewrite.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

constexpr std::string_view kJournalName = "quern.inc";
// Longest journal line taken as a path: a path of the system, every byte escaped.
constexpr size_t JOURNAL_LINE_MAX = 2 * 4096 + 2;

}  // namespace

std::string journal_path() {
  const std::string& home = ed().startup.homeDir;
  if (home.empty()) return {};
  return home.back() == '/' ? home + std::string(kJournalName) : home + "/" + std::string(kJournalName);
}

bool journal_on() { return !ed().startup.noJournal; }

void journal_turn_off() {
  ed().startup.noJournal = true;
  ed().display.journalOff = true;
  mark_windows(WF_MODE);
}

std::string journal_line(std::string_view path) {
  std::string line = " ";
  for (char c : path) {
    switch (c) {
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      default: line += c;
    }
  }
  line += ' ';
  return line;
}

std::optional<std::string> journal_line_path(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() < 3 || line.size() > JOURNAL_LINE_MAX || line.front() != ' ' || line.back() != ' ')
    return std::nullopt;
  std::string path;
  for (size_t i = 1; i + 1 < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 2 < line.size()) {
      char e = line[++i];
      path += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      path += c;
    }
  }
  // Only absolute paths were ever written.
  if (path.empty() || path.front() != '/') return std::nullopt;
  return path;
}

void write_journal() {
  FileState& f = ed().files;
  if (!journal_on()) return;
  std::string path = journal_path();
  if (path.empty()) return;
  struct stat st {};
  if (!f.journalWritten && !f.journalClaimed && ::lstat(path.c_str(), &st) == 0) {
    // A crashed run's journal, or another copy's: asked about first, and
    // never in the middle of a question.
    if (autosave_quiet() || crash_dolog(0, 1) != TRUE) return;
  }
  std::vector<const Buffer*> listed;
  for (const Buffer* bp = ed().text.bheadp; bp; bp = bp->next)
    if ((bp->stateFlags & BF_INCFILE) && !bp->incName.empty() && !bp->fileName.empty()) listed.push_back(bp);
  if (listed.empty()) {
    ::unlink(path.c_str());
    f.journalWritten = false;
    return;
  }
  // The journal names the user's files: nobody else reads it.
  struct stat privateFile {};
  privateFile.st_mode = S_IFREG | 0600;
  privateFile.st_uid = ::geteuid();
  privateFile.st_gid = ::getegid();
  SafeWriter out;
  bool ok = out.open(path, &privateFile);
  for (size_t i = 0; ok && i < listed.size(); ++i) ok = out.write(journal_line(listed[i]->fileName) + "\n");
  ok = ok && out.commit();
  if (!ok) {
    out.abandon();
    echo_message("Can't create incremental save log %s.", {path});
    return;
  }
  f.journalWritten = true;
}

void delete_journal() {
  FileState& f = ed().files;
  std::string path = journal_path();
  // Only a journal of this run goes: another copy's or a crashed run's that
  // the user did not take over stays for the next start.
  if (journal_on() && !path.empty() && (f.journalWritten || f.journalClaimed)) ::unlink(path.c_str());
  f.journalWritten = false;
}

}  // namespace quern
