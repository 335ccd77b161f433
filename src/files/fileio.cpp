// The file readers: each line is allocated once, at its exact length.
#include "files/fileio.h"

#include <algorithm>
#include <cstring>

#include "core/alloc.h"
#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "files/busy.h"
#include "files/filename.h"
#include "files/filestamp.h"
#include "files/split_read.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

// Where the lines of a file go: between the text before and after the point
// of line `at`, or before the header when the point is at the end of the
// buffer. They are chained up first and go into the buffer in one piece.
struct Splice {
  Buffer* bp;
  Line* at;             // the line holding the point, or the header
  int32_t doto = 0;     // the point's offset in it
  std::string_view head;
  std::string_view tail;
  Line* first = nullptr;
  Line* last = nullptr;
  int64_t count = 0;        // lines in the chain first..last
  int64_t lastTextEnd = 0;  // where the inserted text ends in `last`
  LineStore& store = ed().lines;
  const int64_t limit = ed().files.lineLimit;

  bool at_header() const { return at == bp->headerLine; }

  // Adds one line of the file; the first takes the text before the point in
  // front of it, the last the text after the point behind it. `cr` tells what
  // becomes of the CR of a CR LF end: none, text of the line, or set aside
  // just past the text (see give_back_crs).
  bool add(std::string_view text, LineCr cr, bool isLast, bool touched) {
    // Most lines are neither the first nor the last: only their own text.
    if (first && !isLast && static_cast<int64_t>(text.size()) < limit) {
      auto n = static_cast<int64_t>(text.size());
      Line* lp = store.packed(n + (cr == LineCr::None ? 0 : 1));
      if (lp) {
        put_line_text(lp, text, cr, touched);
        lp->prev = last;
        last->next = lp;
        last = lp;
        ++count;
        lastTextEnd = lp->used;
        return true;
      }
    }
    return add_any(text, cr, isLast, touched);
  }

  [[gnu::noinline]] bool add_any(std::string_view text, LineCr cr, bool isLast, bool touched) {
    std::string_view pre = first ? std::string_view() : head;
    std::string_view post = isLast ? tail : std::string_view();
    int64_t n = static_cast<int64_t>(pre.size() + text.size() + post.size());
    int64_t crBytes = cr == LineCr::None ? 0 : 1;
    if (n + (cr == LineCr::Text ? 1 : 0) > limit || n + crBytes > LINE_MAX_BYTES) {
      echo_message("Line is too large for this CPU architecture!");
      return false;
    }
    Line* lp = store.packed(n + crBytes);
    if (!lp) {
      echo_message("Can't get %ld bytes.", {static_cast<long long>(n + crBytes + LINE_HEADER_BYTES)});
      return false;
    }
    uint8_t* p = lp->text();
    if (!pre.empty()) std::memcpy(p, pre.data(), pre.size());
    if (!text.empty()) std::memcpy(p + pre.size(), text.data(), text.size());
    if (!post.empty()) std::memcpy(p + pre.size() + text.size(), post.data(), post.size());
    if (cr != LineCr::None) p[n] = '\r';
    if (cr == LineCr::SetAside) lp->used = static_cast<int32_t>(n);
    if (touched) lp->flags |= LINE_TOUCHED;
    chain_append(first, last, lp);
    ++count;
    lastTextEnd = lp->used - static_cast<int64_t>(post.size());
    return true;
  }

  // Every line added so far ended in CR LF and had its CR set aside; a line
  // without one means the file is no CR LF file, and each CR is text again.
  void give_back_crs() {
    if (!first) return;
    quern::give_back_crs(first, last);
    lastTextEnd = last->used;
  }

  // Links on the lines a second thread read (never the first line, never
  // the last): they follow the lines added so far.
  void append_chain(Line* chainFirst, Line* chainLast, int64_t n) {
    chainFirst->prev = last;
    last->next = chainFirst;
    last = chainLast;
    count += n;
    lastTextEnd = chainLast->used;
  }

  // Where a position on the split line goes now that the file's lines
  // replaced it; `whole` tells whether the last line carries the tail.
  void map(Line*& lp, int32_t& offset, bool whole) {
    if (lp != at) return;
    if (at_header()) {
      lp = first;
      offset = 0;
    } else if (offset <= doto) {
      lp = first;
    } else if (whole) {
      lp = last;
      offset = static_cast<int32_t>(offset - doto + lastTextEnd);
    } else {
      offset -= doto;  // stays on `at`, which now holds only the tail
    }
  }

  // Puts every holder of the split line on the lines that replace it. After
  // a complete read the split line goes; after a partial one it keeps the
  // text after the point, so that nothing the buffer held is lost.
  void finish(bool whole, bool touched) {
    if (!first) return;
    line_link_chain_before(bp, at, first, last, count);
    TextState& t = ed().text;
    for (EditorWindow* wp = t.wheadp; wp; wp = wp->next) {
      if (wp->buffer != bp) continue;
      if (wp->topLine == at) wp->topLine = first;
      if (wp->restoreLine == at) wp->restoreLine = first;
      map(wp->dotLine, wp->dotOffset, whole);
      if (wp->markLine) map(wp->markLine, wp->markOffset, whole);
    }
    for (auto* regs : {t.registers.get(), t.bookmarks.get()}) {
      if (!regs) continue;
      for (PointRegister& r : *regs)
        if (r.buffer == bp && r.line) map(r.line, r.offset, whole);
    }
    if (at_header()) return;
    if (whole) {
      line_retarget(at, first);
      line_unlink(bp, at);
      line_dispose(at);
      return;
    }
    std::memmove(at->text(), at->text() + doto, static_cast<size_t>(at->used - doto));
    at->used -= doto;
    if (touched) at->flags |= LINE_TOUCHED;
  }
};

}  // namespace

InsertResult insert_file_contents(const std::string& path, bool visit, bool recordUndo, bool markTouched) {
  TextState& t = ed().text;
  Buffer* bp = t.curbp;
  EditorWindow* wp = t.curwp;
  if (buffer_check_locked(bp, true)) return InsertResult::Refused;
  if (file_changed_on_disk(bp) &&
      ask_yes_or_no(format_message("%s %s", {bp->fileName, "changed on disk; continue insert"})) != 1)
    return InsertResult::Refused;
  if (visit) bp->fileName = path;

  LineReader in;
  int status = in.open(path);
  if (status == FILE_NOT_FOUND) {
    echo_message(visit ? "(New file)" : "(File not found)");
    return InsertResult::NotFound;
  }
  if (status != FILE_OK) {
    // A file that exists but cannot be read is no new file: saving over it
    // would destroy what we never saw.
    echo_message("File read error");
    if (visit) bp->flags |= BF_READONLY;
    return InsertResult::Stopped;
  }
  // Line ends. A visited file is written back with CR LF only when every
  // line of it ended in CR LF (the last may have no end); otherwise each CR
  // stays in the text, so that the file is written back byte for byte. A file
  // inserted into a buffer takes that buffer's line ends.
  LineEnds ends{visit || (bp->stateFlags & BF_CRLF) != 0, visit};
  // One undo step takes the whole file back out: it holds the point's line
  // as it was and, at the end, how many lines took its place.
  bool undoing = recordUndo && undo_begin();

  Splice s{bp, wp->dotLine, wp->dotOffset, {}, {}};
  if (!s.at_header()) {
    auto* text = reinterpret_cast<const char*>(s.at->text());
    s.head = std::string_view(text, static_cast<size_t>(s.doto));
    s.tail = std::string_view(text + s.doto, static_cast<size_t>(s.at->used - s.doto));
  }
  Line* top = wp->topLine;

  echo_message("Reading...");
  const int64_t limit = ed().files.lineLimit;
  // A big file is read by two threads; otherwise the line store makes its
  // next blocks ready while this loop fills one.
  struct Bulk {
    LineStore& store;
    ~Bulk() { store.end_bulk(); }
  } bulk{s.store};
  SplitRead split;
  if (!split.start(in, ends, limit, markTouched, s.store.guardLines))
    s.store.begin_bulk(in.file_size());
  ReadMarks marks;
  marks.plan(0, in.file_size());
  BusyYield busy;
  int64_t count = 0;
  bool complete = false;
  for (;;) {
    std::string_view line;
    bool crlf = false;
    status = in.next(line, crlf, limit);
    if (status == FILE_OK) {
      if (!crlf && ends.undecided) {
        ends.undecided = ends.stripping = false;
        s.give_back_crs();
      }
      if (!s.add(line, ends.cr_of(crlf), false, markTouched)) break;
      ++count;
      marks.see(in.read_so_far(), s.last, s.count);
    } else if (status == FILE_EOF && in.at_stop()) {
      // The first half is in: take the second thread's lines, then read
      // what follows them (the text after the last LF), or, when that
      // thread could not finish, the whole rest here.
      if (!split.wait(busy)) {
        echo_message("Quit.");
        break;
      }
      // The first half ends just past an LF, unless the file changed since
      // the split was chosen: then this thread reads on from where its last
      // line began, and the second thread's lines are not used.
      const bool clean = line.empty() && s.last;
      const bool taken = clean && split.ok();
      if (taken && split.count() > 0) {
        LineEnds theirs = split.ends();
        if (ends.undecided && !theirs.undecided) {
          ends.undecided = ends.stripping = false;
          s.give_back_crs();
        } else if (!ends.stripping && theirs.stripping) {
          give_back_crs(split.first(), split.last());
        }
        s.store.adopt(split.batch());
        marks.marks.push_back({split.first(), s.count + 1});
        for (const ReadMarks::Mark& m : split.marks().marks) marks.marks.push_back({m.line, s.count + m.number});
        s.append_chain(split.first(), split.last(), split.count());
        marks.next = UINT64_MAX;
        count += split.count();
      }
      if (!taken) split.drop_batch();
      if (!in.resume_at(!clean ? split.split() - line.size() : taken ? split.end() : split.split())) {
        echo_message("File read error");
        break;
      }
    } else if (status == FILE_EOF) {
      complete = s.add(line, LineCr::None, true, markTouched);
      break;
    } else {
      echo_message(status == FILE_LONG_LINE ? "Line is too large for this CPU architecture!" : "File read error");
      break;
    }
    if (busy.step()) {
      echo_message("Quit.");
      break;
    }
  }

  if (visit) {
    // A file without a single line end keeps the default.
    bool crlfFile = count > 0 ? ends.stripping : t.crDefault;
    if (crlfFile)
      bp->stateFlags |= BF_CRLF;
    else
      bp->stateFlags &= static_cast<uint8_t>(~BF_CRLF);
  }
  int64_t added = s.count;
  s.finish(complete, markTouched);
  // The numbers of a few lines read, when they start the buffer.
  if (s.first && s.first == bp->headerLine->next) {
    size_t n = std::min<size_t>(marks.marks.size(), LineIndex::ANCHORS - 1);
    for (size_t i = 0; i < n; ++i) line_remember(bp, marks.marks[i].line, marks.marks[i].number);
  }
  if (s.first) {
    wp->topLine = top == s.at || top == bp->headerLine ? s.first : top;
    wp->dotLine = s.first;
    wp->dotOffset = s.at_header() ? 0 : s.doto;
    wp->markLine = s.last;
    wp->markOffset = static_cast<int32_t>(s.lastTextEnd);
    line_changed(WF_HARD);
  }
  if (visit) bp->flags |= BF_BACKUP;
  if (undoing) {
    // A partial read cannot be taken back as one step: forget the history.
    if (complete)
      undo_set_line_count(added);
    else
      undo_discard(bp, false);
  }
  if (!complete) {
    // A partial text must not be saved over the whole file by accident.
    bp->flags |= BF_READONLY;
    return InsertResult::Stopped;
  }
  if (count == 1)
    echo_message("(Read 1 line)");
  else
    echo_message("Read %ld lines", {static_cast<long long>(count)});
  return InsertResult::Read;
}

int read_file_to_buffer(Buffer* bp, std::string_view path, bool leadingEmptyLine) {
  std::string expanded = expand_file_name(path);
  if (is_directory(expanded)) return FILE_IS_DIRECTORY;
  bp->fileName = expanded;
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_READONLY));
  while (bp->headerLine->next != bp->headerLine) line_free_in(bp, bp->headerLine->next);
  auto append = [bp](std::string_view text) {
    Line* lp = line_alloc_packed(static_cast<int64_t>(text.size()));
    if (!lp) return false;
    if (!text.empty()) std::memcpy(lp->text(), text.data(), text.size());
    line_link_before(bp, bp->headerLine, lp);
    return true;
  };
  if (leadingEmptyLine && !append({})) return FILE_ERROR;

  LineReader in;
  int status = in.open(expanded);
  if (status != FILE_OK) return status;
  const int64_t limit = ed().files.lineLimit;
  for (;;) {
    std::string_view line;
    bool crlf = false;
    status = in.next(line, crlf, limit);
    if (status == FILE_OK || status == FILE_EOF || status == FILE_LONG_LINE) {
      if (!append(line)) return FILE_ERROR;
    }
    if (status == FILE_LONG_LINE) echo_message("Long line in file %s - data lost!", {expanded});
    if (status != FILE_OK) break;
  }
  store_file_time(expanded, bp);
  return status == FILE_EOF ? FILE_OK : status;
}

}  // namespace quern
