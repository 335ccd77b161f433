// The abbreviation file: pairs of lines, the abbreviation and then its
// expansion, newest entry first. The file is outside input: every line is
// checked before it becomes an entry.
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "edit/abbrev.h"
#include "files/fileio.h"
#include "files/linereader.h"
#include "files/safewrite.h"
#include "files/visit.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

constexpr std::string_view LIST_NAME = "*abbreviations*";

const std::string& default_file() {
  std::string& name = ed().abbrevs.fileName;
  if (name.empty()) {
    std::string home = ed().startup.homeDir;
    if (!home.empty() && home.back() != '/') home += '/';
    name = home + "Quern.abr";
  }
  return name;
}

// What a line of the file could not carry back: a line end inside, or a CR
// at the end (read back as part of the line end).
bool writable(const std::string& s) { return s.find('\n') == std::string::npos && (s.empty() || s.back() != '\r'); }

int load_failed(const char* what, const std::string& path) {
  echo_message("Unable to %s abbreviation def file [%s]", {what, path});
  return FALSE;
}

}  // namespace

int read_abbrev_file(int flags, int n) {
  std::string path;
  int status = ask_file_name("Load abbreviations from file: ", default_file(), path);
  if (status != TRUE) return status;
  {
    LineReader probe;
    if (probe.open(path) != FILE_OK) return load_failed("open", path);
  }
  Buffer* bp = buffer_find(LIST_NAME, false);
  if (bp) {
    bp->flags &= static_cast<uint8_t>(~BF_CHANGED);
    if (buffer_clear(flags, bp) != TRUE) return FALSE;
  } else {
    bp = buffer_find(LIST_NAME, true);
    if (!bp) return FALSE;
  }
  bp->flags &= static_cast<uint8_t>(~BF_READONLY);
  if (read_file_to_buffer(bp, path) != FILE_OK) {
    bp->flags &= static_cast<uint8_t>(~BF_CHANGED);
    bp->fileName.clear();
    buffer_kill(bp, flags);
    return load_failed("read", path);
  }
  std::vector<std::string> lines;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) lines.push_back(line_string(lp));
  bp->flags &= static_cast<uint8_t>(~BF_CHANGED);
  bp->fileName.clear();
  buffer_kill(bp, flags);
  // The text after the last line end is a line only when it holds something.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    echo_message("Empty file.");
    return FALSE;
  }
  for (size_t i = 0; i < lines.size(); i += 2) {
    if (i + 1 == lines.size()) {
      echo_message("Incomplete abbreviation.");
      return FALSE;
    }
    const std::string& abbrev = lines[i];
    const std::string& expansion = lines[i + 1];
    if (abbrev.size() > ABBREV_MAX || expansion.size() > EXPANSION_MAX) {
      echo_message("Abbreviation too long on line %ld.", {static_cast<long long>(abbrev.size() > ABBREV_MAX ? i + 1 : i + 2)});
      return FALSE;
    }
    if (!abbrev_valid(abbrev)) {
      echo_message("Invalid abbreviation on line %ld.", {static_cast<long long>(i + 1)});
      return FALSE;
    }
    // Keeping the old entry is the user's choice, not a failure.
    if (abbrev_add(abbrev, expansion, flags) == FALSE) return FALSE;
  }
  return TRUE;
}

int write_abbrev_file(int flags, int n) {
  if (flags & FF_EVAL) return FALSE;
  std::string path;
  int status = ask_file_name("Write abbreviations to file: ", default_file(), path);
  if (status != TRUE) return status;
  for (const Abbrev& a : ed().abbrevs.table)
    if (!writable(a.abbrev) || !writable(a.expansion)) {
      echo_message("Abbreviation '%s' cannot be written to a file.", {a.abbrev});
      return FALSE;
    }
  SafeWriter out;
  if (!out.open(path)) return FALSE;
  for (const Abbrev& a : ed().abbrevs.table)
    if (!out.write(a.abbrev) || !out.write("\n") || !out.write(a.expansion) || !out.write("\n")) return FALSE;
  return out.commit() ? TRUE : FALSE;
}

}  // namespace quern
