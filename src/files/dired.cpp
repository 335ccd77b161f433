// Dired listings: reading a directory, building the listing buffer, and the
// current directory that follows the current buffer.
#include "files/dired.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "dispatch/keymap.h"
#include "display/window.h"
#include "display/window_lines.h"
#include "files/busy.h"
#include "files/filename.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// Turns a directory into a read-only listing buffer and moves the editor's current directory along
// with a buffer. A listing is built in stages: the typed name is split into directory and pattern,
// the entries are read and sorted, rows of text are laid out in one or several columns, and only
// then is a buffer cleared and filled. A cell ties a stretch of a line to an index in the
// listing's entries, and the finished listing is kept per buffer in the editor's file state, where
// later lookups find it.
constexpr size_t LISTING_LINE_MAX = 1024;
constexpr int DIRED_ANSWER_SIZE = 512;
constexpr size_t FIELD = 13;

std::string with_slash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// After a name of length n: blanks up to column 14 of the field, then at
// least one more, up to the next multiple of 13.
void blank_fill(std::string& line, size_t n) {
  // A 5-character name at column 0 gets 9 blanks up to 14, then 12 more up to 26; a 20-character
  // name skips this step and is filled from 20 to 26.
  if (n <= FIELD) line.append(FIELD - n + 1, ' ');
  do line += ' ';
  while (line.size() % FIELD != 0);
}

// "\t%02d-%02d-%02d\t%02d:%02d" and, for files, "\t %ld bytes".
void append_stamp(std::string& line, const struct stat& st, bool directory) {
  std::tm tm{};
  const time_t t = st.st_mtim.tv_sec;
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "\t%02d-%02d-%02d\t%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100,
                tm.tm_hour, tm.tm_min);
  line += buf;
  if (!directory) line += "\t " + std::to_string(static_cast<long long>(st.st_size)) + " bytes";
}

// One line of the listing before it is in the buffer; a cell holds start column, shown length and
// entry index.
struct Row {
  std::string text;
  std::vector<DiredCell> cells;
};

// The rows of a single-column listing: the parent line, then one line per
// entry with its date, time and size.
std::vector<Row> single_column_rows(const std::string& dir, const std::vector<DiredEntry>& entries,
                                    std::vector<DiredEntry>& listed) {
  std::vector<Row> rows;
  rows.reserve(entries.size() + 1);
  listed.clear();
  listed.reserve(entries.size() + 1);
  // The parent takes index 0 in `listed`, so the first real entry has index 1; cells must use
  // these shifted numbers, not positions in `entries`.
  listed.push_back({"..", true});
  rows.push_back({"../", {{0, 3, 0}}});
  int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const DiredEntry& e : entries) {
    Row r;
    r.text = dired_shown_name(e);
    // Measured before the padding and the stamp are added, so the cell covers the name alone.
    const int32_t width = static_cast<int32_t>(r.text.size());
    blank_fill(r.text, r.text.size());
    struct stat st {};
    // A link whose target is gone fails the first call; the second then gives the time and size of
    // the link itself. If both fail, `st` stays zeroed and the row is still listed.
    if (dirfd >= 0 && ::fstatat(dirfd, e.name.c_str(), &st, 0) != 0) ::fstatat(dirfd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    append_stamp(r.text, st, e.directory);
    if (r.text.size() > LISTING_LINE_MAX) r.text.resize(LISTING_LINE_MAX);
    r.cells.push_back({0, std::min<int32_t>(width, LISTING_LINE_MAX), static_cast<int32_t>(listed.size())});
    listed.push_back(e);
    rows.push_back(std::move(r));
  }
  if (dirfd >= 0) ::close(dirfd);
  return rows;
}

void trim_right(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// The rows of a multi-column listing: names packed into lines as wide as the screen.
std::vector<Row> multi_column_rows(const std::vector<DiredEntry>& entries, size_t width) {
  std::vector<Row> rows;
  Row cur;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string shown = dired_shown_name(entries[i]);
    // The padding already in the line counts. With width 80, 5-character names start at 0, 26 and
    // 52; the fourth would start at 78, and 78 + 5 is over, so it opens a new line. An empty line
    // takes any name, however wide.
    if (!cur.text.empty() && cur.text.size() + shown.size() >= width) {
      trim_right(cur.text);
      rows.push_back(std::move(cur));
      cur = Row{};
    }
    // Cuts only a name that starts a line: a later one has passed the width test above, and
    // screen_width never gives more than LISTING_LINE_MAX.
    if (cur.text.size() + shown.size() > LISTING_LINE_MAX) shown.resize(LISTING_LINE_MAX - cur.text.size());
    cur.cells.push_back({static_cast<int32_t>(cur.text.size()), static_cast<int32_t>(shown.size()),
                         static_cast<int32_t>(i)});
    cur.text += shown;
    blank_fill(cur.text, shown.size());
  }
  if (!cur.text.empty()) {
    trim_right(cur.text);
    rows.push_back(std::move(cur));
  }
  return rows;
}

size_t screen_width() {
  int cols = ed().display.cols > 0 ? ed().display.cols : ed().fe().cols();
  // The lower bound of 1 is applied before the cast, since a negative column count would turn into
  // a huge size_t.
  return std::clamp<size_t>(static_cast<size_t>(std::max(cols, 1)), 1, LISTING_LINE_MAX);
}

// Every window on `bp` shows it from the top, redrawn whole.
void windows_to_top(Buffer* bp) {
  Line* first = bp->headerLine->next;
  bp->dotLine = first;
  bp->dotOffset = 0;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    wp->topLine = wp->dotLine = first;
    wp->dotOffset = 0;
    wp->markLine = nullptr;
    wp->flags |= WF_HARD | WF_MODE | WF_FORCE;
  }
}

// Fills `bp` with the rows and records which line shows which entry.
bool fill_listing(Buffer* bp, std::vector<Row>& rows, bool dirsOnly, DiredListing& listing) {
  if (rows.empty()) {
    buffer_append_line(bp, dirsOnly ? "No matching directories found." : "No matching files found.");
    buffer_append_line(bp, "(Ctrl-space can be used to insert a space character.)");
    return true;
  }
  listing.cells.reserve(rows.size());
  for (Row& r : rows) {
    if (!buffer_append_line(bp, r.text)) return false;
    // The line just appended is the last one, found just before the header in the ring. Its
    // address is the key to its cells, so they hold only as long as this line exists.
    Line* lp = bp->headerLine->prev;
    lp->flags |= LINE_LISTED;
    listing.cells.emplace(lp, std::move(r.cells));
  }
  return true;
}

// TRUE only when an answer was given; callers pass ABORT or FALSE on and open nothing.
int ask_directory(std::string_view prompt, std::string& answer) {
  if (!ed().echo.answersFromQueue) set_prompt_default(current_directory_prefix(), false);
  int status = read_string_completing(prompt, answer, DIRED_ANSWER_SIZE,
                                      COMPLETE_FILE | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
  if (status == PROMPT_ABORTED) return ABORT;
  return status == PROMPT_ANSWERED ? TRUE : FALSE;
}

}  // namespace

// True also when `path` is the current directory already; otherwise it must be a directory with
// search permission, or the user is told and nothing changes.
bool change_directory(std::string_view path) {
  std::string dir = expand_file_name(path);
  if (dir == current_directory()) return true;
  if (!is_directory(dir) || ::access(dir.c_str(), X_OK) != 0) {
    echo_message("Can't change dir to %s", {dir});
    return false;
  }
  set_current_directory(dir);
  return true;
}

std::string directory_of(const Buffer* bp) {
  if (bp->fileName.empty()) return {};
  // open_dired stores the directory itself as the file name, so it is taken whole here instead of
  // being cut to its directory part.
  if (is_dired_buffer(bp)) return with_slash(bp->fileName);
  return std::string(file_directory_part(bp->fileName));
}

void follow_buffer_directory(Buffer* bp) {
  if (!bp || bp->fileName.empty() || (bp->flags & BF_NOCHDIR)) return;
  std::string dir = directory_of(bp);
  if (dir.empty()) return;
  // Drops the final slash for the comparison, "/usr/" becoming "/usr", but leaves the root "/" as
  // it is.
  std::string plain = dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
  if (plain == current_directory()) return;
  // After one failure the flag makes later calls return at once, so the message is not repeated at
  // each visit to the buffer.
  if (!change_directory(plain)) bp->flags |= BF_NOCHDIR;
}

std::string dired_shown_name(const DiredEntry& e) {
  std::string out;
  out.reserve(e.name.size() + 1);
  // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters. A
  // newline is shown as \012 and a backslash is doubled, which keeps a real backslash apart from
  // an escape.
  for (unsigned char c : e.name) {
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += static_cast<char>(c);
    }
  }
  if (e.directory) out += '/';
  return out;
}

// False with an empty `error` means that C-g stopped the reading; open_dired relies on this to
// tell an abort from a failure. `entries` is empty after either.
bool read_directory(const std::string& dir, std::string_view pattern, bool directoriesOnly,
                    std::vector<DiredEntry>& entries, std::string& error) {
  entries.clear();
  error.clear();
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    error = std::strerror(errno);
    return false;
  }
  const std::string pat = pattern.empty() || pattern == "*.*" ? std::string("*") : std::string(pattern);
  const bool all = pat == "*";
  BusyYield busy;
  // A null from readdir means the end or an error, and only errno tells which, so it must be 0
  // beforehand.
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    if (busy.step()) {
      ::closedir(d);
      entries.clear();
      return false;
    }
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // FNM_PERIOD keeps a leading dot from matching a wildcard: "*rc" passes over ".bashrc". The
    // plain "*" skips this test, so it lists dot files too.
    if (!all && ::fnmatch(pat.c_str(), name, FNM_PERIOD) != 0) continue;
    bool isDir = e->d_type == DT_DIR;
    // The type of a link says nothing about its target, and some file systems give no type; stat
    // follows the link, so a link to a directory counts as one.
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st {};
      isDir = ::fstatat(::dirfd(d), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (directoriesOnly && !isDir) continue;
    entries.push_back({name, isDir});
    errno = 0;
  }
  const int readError = errno;
  ::closedir(d);
  if (readError != 0) {
    entries.clear();
    error = std::strerror(readError);
    return false;
  }
  // The order is by byte value, so "Z" comes before "a".
  std::sort(entries.begin(), entries.end(), [](const DiredEntry& a, const DiredEntry& b) { return a.name < b.name; });
  return true;
}

// Needs both the dired mode and a recorded listing; the table is checked first because its address
// is taken by index.
bool is_dired_buffer(const Buffer* bp) {
  const KeyMaps& maps = ed().dispatch.maps;
  return bp && !maps.table.empty() && bp->modes[0] == &maps.table[MAP_DIRED] && ed().files.dired.count(bp);
}

// The pointer leads into the editor's map; open_dired erases that entry when it lists the same
// buffer again, so it must not be kept across such a call.
DiredListing* dired_listing(const Buffer* bp) {
  auto it = ed().files.dired.find(bp);
  return it == ed().files.dired.end() ? nullptr : &it->second;
}

int open_dired(std::string_view typed, bool otherWindow) {
  std::string expanded = typed.empty() ? std::string() : expand_file_name(typed);
  if (expanded.empty()) {
    echo_message("Bad directory name");
    return FALSE;
  }
  std::string dir = expanded;
  std::string pattern = "*";
  std::string name;
  // A directory whose name holds a wildcard character is still that directory.
  if (has_wildcards(file_base_name(expanded)) && !is_directory(expanded)) {
    dir = std::string(file_directory_part(expanded));
    pattern = std::string(file_base_name(expanded));
    // The buffer is named with the pattern, so "*.c" and "*.h" in one directory get separate
    // listings.
    name = expanded;
  } else {
    dir = with_slash(dir);
    name = dir;
  }
  // Everything is read before any buffer changes: a directory that cannot
  // be read leaves no half-filled listing behind.
  std::vector<DiredEntry> entries;
  std::string error;
  if (!read_directory(dir, pattern, false, entries, error)) {
    if (error.empty()) {
      beep();
      return ABORT;
    }
    echo_message("Can't read directory %s: %s", {dir, error});
    return FALSE;
  }
  DiredListing listing;
  listing.directory = dir;
  listing.singleColumn = ed().files.diredSingleColumn;
  std::vector<Row> rows = listing.singleColumn ? single_column_rows(dir, entries, listing.entries)
                                               : multi_column_rows(entries, screen_width());
  // Moved only after the rows are laid out from `entries`; the order is unchanged, so the cell
  // indexes stay right.
  if (!listing.singleColumn) listing.entries = std::move(entries);
  // A single-column listing always holds the parent entry, so there a count of 1 means that
  // nothing matched; clearing the rows makes fill_listing write its notice instead.
  if (listing.entries.size() == (listing.singleColumn ? 1u : 0u)) rows.clear();

  Buffer* bp = buffer_find(name, true);
  if (!bp) {
    echo_message("Could not create buffer.");
    return FALSE;
  }
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_READONLY));
  if (buffer_clear(FF_RAND, bp) != TRUE) {
    echo_message("Internal error [dodir]!");
    return FALSE;
  }
  // The old cells are keyed by lines of the text just cleared, so they go before new ones are
  // recorded.
  ed().files.dired.erase(bp);
  if (!fill_listing(bp, rows, false, listing)) echo_message("Can't get %ld bytes.", {1024L});
  ed().files.dired[bp] = std::move(listing);
  bp->fileName = dir;
  bp->incName.clear();
  KeyMaps& maps = ed().dispatch.maps;
  bp->modeCount = 0;
  bp->flags |= BF_READONLY;
  bp->flags &= static_cast<uint8_t>(~(BF_TEMPORARY | BF_EDITED));
  // Together with the cleared BF_EDITED this keeps the autosave pass away from the listing.
  bp->stateFlags |= BF_INTERNAL;
  // `listing` has been moved from, so the setting is read back from the map.
  if (ed().files.dired[bp].singleColumn)
    bp->stateFlags |= BF_DIRED_SINGLE;
  else
    bp->stateFlags &= static_cast<uint8_t>(~BF_DIRED_SINGLE);
  Mode* mode = map_find(maps, "dired");
  if (!mode) {
    echo_message("Could not find mode: %s", {"dired"});
    return FALSE;
  }
  bp->modes[0] = mode;

  TextState& t = ed().text;
  if (otherWindow) {
    EditorWindow* wp = buffer_display(bp, false);
    if (!wp) return FALSE;
    make_current(wp);
  } else {
    buffer_show(bp, t.curwp, WF_FORCE | WF_HARD | WF_MODE);
    t.curbp = bp;
  }
  // Comes after the buffer is shown, so that the window just given to it is reset too.
  windows_to_top(bp);
  ed().dispatch.thisFlags |= CF_SWITCH;
  return TRUE;
}

int dired(int flags, int n) {
  std::string answer;
  int status = ask_directory("Dired: ", answer);
  if (status != TRUE) return status;
  return open_dired(answer, false);
}

int dired_other_window(int flags, int n) {
  std::string answer;
  int status = ask_directory("Dired other window: ", answer);
  if (status != TRUE) return status;
  return open_dired(answer, true);
}

// Takes effect at the next open_dired; a listing already open keeps the layout it was built with.
int dired_single_column(int flags, int n) {
  return ask_enable("Single column dired is %sabled.", ed().files.diredSingleColumn);
}

int win_dired(int flags, int n) {
  FrontEnd& fe = ed().fe();
  if (!fe.has_dialogs() || (flags & FF_EVAL)) return dired(flags, n);
  std::string dir = current_directory();
  // While this is set autosave_quiet is true, so a timer pass during the dialog writes its copies
  // silently and rereads no files.
  ed().echo.modalBoxUp = true;
  const bool chosen = fe.choose_directory(dir);
  ed().echo.modalBoxUp = false;
  if (!chosen) return TRUE;
  return open_dired(dir, false);
}

}  // namespace quern
