// The keys of a dired buffer: visit, view, mark, delete, list again, sort.
// Each finds the file its line shows through the listing's cells, never by
// reading a name back from the text.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "display/window.h"
#include "display/window_lines.h"
#include "files/dired.h"
#include "files/filename.h"
#include "files/journal.h"
#include "files/recover.h"
#include "files/visit.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

// Resolves the line at the point, or every marked line, to a path on disk and then visits, views
// or deletes what it finds; other keys set marks, list the directory again or sort the lines.
// Paths come from target_on, which uses the listing's cells in a dired buffer and parses a journal
// line in the "*Unsaved*" buffer. LINE_TOUCHED on a listed line is the mark: dired_mark flips it
// and marked_lines collects it. Cells are keyed by Line pointers, so targets are taken before
// anything replaces the listing.
constexpr std::string_view UNSAVED = "*Unsaved*";

// The path means something only when kind is not DIRED_NONE.
struct Target {
  int kind = DIRED_NONE;
  std::string path;
};

// The name alone does not decide: a buffer of this name that has a listing is handled as a dired
// buffer.
bool is_unsaved_list(const Buffer* bp) { return bp->name == UNSAVED && !dired_listing(bp); }

// The cell of `lp` under `offset`, after checking that the line still shows
// that entry's name there.
const DiredCell* cell_at(const DiredListing& l, const Line* lp, int32_t offset) {
  auto it = l.cells.find(lp);
  if (it == l.cells.end()) return nullptr;
  for (const DiredCell& c : it->second) {
    const bool single = l.singleColumn;
    // With one column the offset is ignored, so the point may be anywhere on the line. With
    // several, a cell at column 10 of width 5 answers for offsets 10 to 14, and 15 falls outside
    // it.
    if (!single && (offset < c.column || offset >= c.column + c.width)) continue;
    if (c.entry < 0 || static_cast<size_t>(c.entry) >= l.entries.size()) return nullptr;
    const std::string shown = dired_shown_name(l.entries[static_cast<size_t>(c.entry)]);
    // The length test comes first, so that the compare never reads past the used text. Only the
    // cell's width is compared, so a name shown cut short still matches.
    if (c.column + c.width > lp->used || shown.compare(0, static_cast<size_t>(c.width), reinterpret_cast<const char*>(lp->text()) + c.column, static_cast<size_t>(c.width)) != 0)
      return nullptr;
    return &c;
  }
  return nullptr;
}

Target target_on(const Line* lp, int32_t offset) {
  Buffer* bp = ed().text.curbp;
  Target t;
  if (!(lp->flags & LINE_LISTED)) return t;
  if (is_unsaved_list(bp)) {
    // The journal's lines: one whole path each, blanks and all.
    std::optional<std::string> path =
        journal_line_path(std::string_view(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used)));
    if (path) {
      t.path = std::move(*path);
      t.kind = DIRED_FILE;
    }
    return t;
  }
  const DiredListing* l = dired_listing(bp);
  if (!l) return t;
  const DiredCell* c = cell_at(*l, lp, offset);
  if (!c) return t;
  const DiredEntry& e = l->entries[static_cast<size_t>(c->entry)];
  // The directory already ends in a slash, so "/tmp/" and "a b" give "/tmp/a b"; an ordinary name
  // is joined byte for byte, without passing through expand_file_name.
  t.path = e.name == ".." && e.directory ? expand_file_name(l->directory + "..") : l->directory + e.name;
  t.kind = e.directory ? DIRED_DIRECTORY : DIRED_FILE;
  return t;
}

bool single_column(const Buffer* bp) {
  const DiredListing* l = dired_listing(bp);
  return l && l->singleColumn;
}

// Lines come back in buffer order. A multi-column listing or the unsaved list gives none, so there
// the keys work on the line at the point.
std::vector<Line*> marked_lines(Buffer* bp) {
  std::vector<Line*> out;
  if (!single_column(bp)) return out;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next)
    if ((lp->flags & (LINE_LISTED | LINE_TOUCHED)) == (LINE_LISTED | LINE_TOUCHED)) out.push_back(lp);
  return out;
}

void point_to(Line* lp) {
  EditorWindow* wp = ed().text.curwp;
  wp->dotLine = lp;
  wp->dotOffset = 0;
  wp->flags |= WF_MOVE;
}

// The marked lines, after one question, or the line at the point.
int lines_to_work(Buffer* bp, std::string_view question, std::vector<Line*>& lines, bool& marked) {
  lines = marked_lines(bp);
  marked = !lines.empty();
  if (!marked) {
    lines.push_back(ed().text.curwp->dotLine);
    return TRUE;
  }
  // The point goes to the first marked line before the question and stays there when the answer is
  // no, which ends the command with ABORT.
  point_to(lines.front());
  beep();
  return ask_yes_or_no(question) == 1 ? TRUE : ABORT;
}

// A directory is listed even when viewing was asked for. From the unsaved list, reading a file
// recovers it, while viewing visits the file as it is on disk. The buffer turns read-only only
// after a successful visit, since otherwise the current buffer may still be another one.
int visit_target(const Target& t, int flags, bool view, bool unsaved) {
  if (t.kind == DIRED_DIRECTORY) return open_dired(t.path, false);
  if (unsaved && !view) return recover_path(t.path, flags);
  int status = visit_file(t.path, flags);
  if (status == TRUE && view) {
    ed().text.curbp->flags |= BF_READONLY;
    ed().text.curwp->flags |= WF_MODE;
  }
  return status;
}

int visit_lines(int flags, bool view) {
  TextState& ts = ed().text;
  Buffer* list = ts.curbp;
  const bool unsaved = is_unsaved_list(list);
  std::vector<Line*> lines;
  bool marked = false;
  int status = lines_to_work(list, format_message("%s marked files now", {view ? "View" : "Read"}), lines, marked);
  if (status != TRUE) return status;
  // The files are taken from the listing first: visiting may replace it.
  std::vector<Target> targets;
  for (Line* lp : lines) {
    // The offset counts only for the line holding the point; other lines come from marks, which
    // exist only in single-column listings, where the offset is ignored.
    Target t = target_on(lp, lp == ts.curwp->dotLine ? ts.curwp->dotOffset : 0);
    if (t.kind == DIRED_NONE) {
      if (!marked) {
        echo_message("Cursor not on a filename.");
        return FALSE;
      }
      // A marked line that no longer resolves is passed over, and the other marked files are still
      // visited.
      continue;
    }
    targets.push_back(std::move(t));
  }
  const bool returnToList = single_column(list) && !ed().dispatch.yarrow;
  EditorWindow* wp = ts.curwp;
  for (size_t i = 0; i < targets.size(); ++i) {
    if (i > 0 && returnToList && buffer_find(list->name, false) == list && wp == ts.curwp) {
      buffer_show(list, wp, WF_FORCE | WF_HARD | WF_MODE);
      ts.curbp = list;
    }
    status = visit_target(targets[i], flags, view, unsaved);
    // The first visit that does not return TRUE ends the run; the remaining targets are not tried.
    if (status != TRUE) return status;
  }
  return TRUE;
}

// The column of the mark: two before the date that follows the name field.
int32_t mark_column(const Line* lp, const DiredCell& c) {
  // Looks for the first tab after the name field and takes the column before it. With a field
  // ending at column 7 and a tab at 20 the mark goes to 19; a tab right at 7 leaves no room and
  // gives -1.
  for (int32_t i = c.column + c.width; i < lp->used; ++i)
    if (lp->get(i) == '\t') return i - 1 >= c.column + c.width ? i - 1 : -1;
  return -1;
}

}  // namespace

int dired_file_at_point(std::string& path) {
  const EditorWindow* wp = ed().text.curwp;
  Target t = target_on(wp->dotLine, wp->dotOffset);
  if (t.kind == DIRED_NONE) echo_message("Cursor not on a filename.");
  // The caller's path is overwritten in every case, and is empty when nothing was found.
  path = t.path;
  return t.kind;
}

int dired_find_file(int flags, int n) { return visit_lines(flags, false); }

int dired_view(int flags, int n) { return visit_lines(flags, true); }

int dired_mark(int flags, int n) {
  TextState& ts = ed().text;
  Buffer* bp = ts.curbp;
  const DiredListing* l = dired_listing(bp);
  if (!l || !l->singleColumn) return FALSE;
  Line* lp = ts.curwp->dotLine;
  std::string path;
  int kind = dired_file_at_point(path);
  if (kind == DIRED_NONE) return FALSE;
  if (kind == DIRED_DIRECTORY) {
    echo_message("%s is a directory.", {path});
    return FALSE;
  }
  const DiredCell* c = cell_at(*l, lp, 0);
  const int32_t at = c ? mark_column(lp, *c) : -1;
  // A line without room for a mark is left as it is, and the point does not move on.
  if (at < 0) return TRUE;
  // The mark is a display cell of a read-only list, not an edit: no undo.
  const bool marked = lp->flags & LINE_TOUCHED;
  // The mark lies outside the name's cell, so cell_at still matches the line afterwards. The byte
  // and LINE_TOUCHED must change together, because marked_lines looks only at the flag.
  lp->text()[at] = marked ? ' ' : '!';
  if (marked)
    lp->flags &= static_cast<uint8_t>(~LINE_TOUCHED);
  else
    lp->flags |= LINE_TOUCHED;
  ts.curwp->flags |= WF_HARD;
  if (lp->next != bp->headerLine) point_to(lp->next);
  return TRUE;
}

int dired_delete(int flags, int n) {
  TextState& ts = ed().text;
  Buffer* list = ts.curbp;
  if (!dired_listing(list)) {
    echo_message("Invalid buffer.");
    return FALSE;
  }
  // Taken before deleting, because listing again may replace the lines and only a number can
  // restore the position.
  const int64_t number = line_number(list, ts.curwp->dotLine);
  std::vector<Line*> lines;
  bool marked = false;
  int status = lines_to_work(list, "Delete marked files now", lines, marked);
  if (status != TRUE) return status;
  int deleted = 0;
  status = TRUE;
  for (Line* lp : lines) {
    Target t = target_on(lp, lp == ts.curwp->dotLine ? ts.curwp->dotOffset : 0);
    if (t.kind == DIRED_NONE) {
      if (!marked) echo_message("Cursor not on a filename.");
      // Ends the loop but not the command: files deleted before this still cause a new listing
      // below.
      break;
    }
    if (t.kind == DIRED_DIRECTORY) {
      echo_message("%s is a directory.", {t.path});
      status = FALSE;
      break;
    }
    if (!marked) {
      const int answer = ask_y_or_n(format_message("You want to delete %s on disk now", {t.path}));
      if (answer == 2) return ABORT;
      if (answer != 1) continue;
    }
    struct stat st {};
    // An entry may have become a directory since it was listed. lstat does not follow links, so a
    // symbolic link is judged, and unlinked, as itself. When lstat fails, unlink reports the
    // error.
    if (::lstat(t.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      echo_message("%s is a directory.", {t.path});
      status = FALSE;
      continue;
    }
    if (::unlink(t.path.c_str()) != 0) {
      echo_message("Error from unlink %d", {errno});
      status = FALSE;
      // A failed file does not stop the other marked ones, but the command then returns FALSE.
      continue;
    }
    ++deleted;
  }
  if (deleted > 0) {
    // A copy, since open_dired may change the buffer that owns the name.
    const std::string name = list->name;
    if (open_dired(name, false) == TRUE) {
      Buffer* bp = ts.curbp;
      // Number 7 goes 6 lines down from the first line; the clamp keeps the count within int and
      // not below zero.
      point_to(lines_down(bp, bp->headerLine->next, static_cast<int>(std::clamp<int64_t>(number - 1, 0, 1 << 30))));
    }
  }
  return status;
}

int dired_refresh(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  if (!dired_listing(bp)) {
    echo_message("Invalid buffer.");
    return FALSE;
  }
  return open_dired(std::string(bp->name), false);
}

int dired_sort(int flags, int n) {
  TextState& ts = ed().text;
  Buffer* bp = ts.curbp;
  if (!dired_listing(bp)) {
    echo_message("Invalid buffer.");
    return FALSE;
  }
  // The lines themselves move, so each keeps the entries it shows.
  std::vector<Line*> lines;
  lines.reserve(static_cast<size_t>(line_count(bp)));
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) lines.push_back(lp);
  // Orders by unsigned byte values over the whole line, not just the name; when one line is the
  // start of another, the shorter comes first, as "ab" before "abc". Equal lines keep their order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line* a, const Line* b) {
    const int n = std::memcmp(a->text(), b->text(), static_cast<size_t>(std::min(a->used, b->used)));
    return n != 0 ? n < 0 : a->used < b->used;
  });
  // All lines are taken out before the first goes back; linking each before the header then
  // rebuilds the buffer in sorted order. The Line objects stay the same, so cells and marks remain
  // valid.
  for (Line* lp : lines) line_unlink(bp, lp);
  for (Line* lp : lines) line_link_before(bp, bp->headerLine, lp);
  // Moving the lines is no edit of the user's, so the buffer must not count as changed.
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_EDITED));
  bp->flags |= BF_READONLY;
  bp->stateFlags |= BF_INTERNAL;
  // Each window on this buffer starts again at the first line, as its old top line may now be
  // anywhere. In an empty buffer that is the header itself.
  for (EditorWindow* wp = ts.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    wp->topLine = wp->dotLine = bp->headerLine->next;
    wp->dotOffset = 0;
    wp->flags |= WF_HARD | WF_MOVE;
  }
  return TRUE;
}

}  // namespace quern
