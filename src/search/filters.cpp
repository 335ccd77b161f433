// The commands that act on many matches at once: flush-lines and keep-lines
// (removed lines go to the kill ring, the whole run one undo step),
// count-matches, and zap-to-char.
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/kill.h"
#include "core/line.h"
#include "core/undo.h"
#include "dispatch/keys.h"
#include "dispatch/macro.h"
#include "display/display.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"
#include "search/replace.h"
#include "search/rewrite.h"
#include "search/search_commands.h"
#include "search/stretch_undo.h"

namespace quern {
namespace {

SearchState& st() { return ed().search; }

// Removes runs of whole lines for a filter: each run's text goes to the
// kill, its stretch into one undo record for the whole command.
class LineRemover {
 public:
  LineRemover() {
    auto* undo = new StretchUndo;
    if (undo_begin_change(undo)) {
      undo_ = undo;
      serial_ = undo_top(ed().text.curbp)->serial;
    }
  }
  ~LineRemover() {
    if (removed_) line_changed(WF_HARD);
    if (undo_ && undo_change_update(undo_) && !removed_) undo_drop_if_top(serial_);
  }
  LineRemover(const LineRemover&) = delete;
  LineRemover& operator=(const LineRemover&) = delete;

  // Removes a run of lines followed by a line that stays, with its line
  // ends: its text goes to the kill and its stretch to the undo record.
  int remove(const LineRun& r) {
    killed_.clear();
    Line* lp = r.first;
    for (int64_t i = 0; i < r.count; ++i, lp = lp->next) {
      killed_.append(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used));
      killed_ += '\n';
    }
    int status = kill_append(killed_);
    if (status != TRUE) return status;
    edit_[0] = {0, static_cast<int64_t>(killed_.size()), 0};
    note(r.number, r.first, r.count + 1, edit_);
    remove_line_run(r);
    removed_ = true;
    return TRUE;
  }

  // Removes the `count` lines from `first` (line `number`) that end the
  // buffer: they leave one empty line, or with `intoPrevious` go with the
  // line end before them, so that the buffer ends with the line before the
  // run. Where the text now continues goes to `at`.
  int remove_end(Line* first, int64_t number, int64_t count, bool intoPrevious, TextPos& at) {
    int64_t length = first->used;
    for (Line* lp = first->next; lp != ed().text.curbp->headerLine; lp = lp->next) length += 1 + lp->used;
    Line* start = first;
    int64_t lines = count;
    std::vector<TextEdit> edits;
    std::string keptText;
    if (intoPrevious) {
      start = first->prev;
      number -= 1;
      lines += 1;
      edits.push_back({start->used, length + 1, 0});
      keptText.assign(reinterpret_cast<const char*>(start->text()), static_cast<size_t>(start->used));
    } else {
      edits.push_back({0, length, 0});
    }
    std::string killed;
    StretchReader{start, 0}.copy(edits[0].start, edits[0].start + edits[0].oldLength, killed);
    int status = kill_append(killed);
    if (status != TRUE) return status;
    note(number, start, lines, edits);
    NewLines made;
    if (rewrite_lines(start, lines, keptText, edits, made) != TRUE) {
      if (undo_) undo_->drop_last();
      return FALSE;
    }
    at = {made.first, made.first->used};
    removed_ = true;
    return TRUE;
  }

 private:
  // Puts a stretch about to become one line into the undo record.
  void note(int64_t number, Line* start, int64_t lines, const std::vector<TextEdit>& edits) {
    if (undo_ && !undo_change_update(undo_)) undo_ = nullptr;
    if (undo_ && !undo_->add(number, start, lines, 1, edits)) {
      undo_discard(ed().text.curbp, true);
      undo_ = nullptr;
    }
  }

  StretchUndo* undo_ = nullptr;
  int64_t serial_ = 0;
  bool removed_ = false;
  std::string killed_;
  std::vector<TextEdit> edit_{1};
};

// The last line of the match that starts in lp, or null.
Line* matching_lines(MatchFinder& f, Line* lp) {
  if (f.multiline()) {
    TextPos s, e;
    return f.across(lp, 0, s, e) ? e.line : nullptr;
  }
  int64_t s = 0, e = 0;
  return f.in_line(lp, 0, s, e) ? lp : nullptr;
}

enum class Filter { Flush, Keep };

int filter_lines(int flags, Filter kind) {
  TextState& t = ed().text;
  EditorWindow* wp = t.curwp;
  Buffer* bp = t.curbp;
  Line* header = bp->headerLine;
  UndoStartPoint undoStart;
  Line* dotLine = wp->dotLine;
  if (dotLine == header || dotLine->next == header) {
    echo_message("No lines in buffer.");
    return FALSE;
  }
  int status = read_search_pattern(kind == Filter::Flush ? "Flush lines with string" : "Keep lines with string");
  if (status != TRUE) return status;
  echo_message("Searching...");
  if (keyboard_select_on()) selection_end();
  wp->dotOffset = dotLine->used;
  wp->flags |= WF_MOVE;
  if (!buffer_may_change(bp)) return FALSE;
  MatchFinder finder(st().regexOverride);
  if (!finder.ready()) return FALSE;

  DispatchState& d = ed().dispatch;
  if (!(d.lastFlags & CF_KILL)) kill_start();
  d.thisFlags |= CF_KILL | CF_CHANGE | CF_REGION;
  TextPos finalDot{dotLine, dotLine->used};
  TextPos killedAt{};
  BusyYield yield;
  {
    LineRemover remover;
    int64_t number = line_number(bp, dotLine) + 1;
    Line* lp = dotLine->next;
    LineRun pending;  // the run of lines waiting to go
    while (lp != header && status == TRUE) {
      Line* last = matching_lines(finder, lp);
      bool goes = kind == Filter::Flush ? last != nullptr : last == nullptr;
      Line* end = last ? last : lp;
      int64_t lines = 1;
      for (Line* x = lp; x != end; x = x->next) ++lines;
      if (goes) {
        if (!pending.first) pending = {lp, end, number, 0};
        pending.last = end;
        pending.count += lines;
      } else {
        if (pending.first) {
          status = remover.remove(pending);
          if (status != TRUE) break;
          number -= pending.count;
          pending = {};
          killedAt = {lp, 0};
          finalDot = killedAt;
        }
        if (kind == Filter::Keep) finalDot = {end, end->used};
      }
      number += lines;
      lp = end->next;
      if (yield.step()) status = ABORT;
    }
    if (status == TRUE && pending.first) {
      status = remover.remove_end(pending.first, pending.number, pending.count, kind == Filter::Keep, killedAt);
      if (status == TRUE) finalDot = killedAt;
    }
  }
  if (killedAt.line) {
    wp->markLine = killedAt.line;
    wp->markOffset = killedAt.offset;
  }
  wp->dotLine = finalDot.line;
  wp->dotOffset = finalDot.offset;
  wp->flags |= WF_HARD;
  undoStart.record();
  if (status == TRUE) echo_clear();
  return status;
}

// Puts the search pattern back when the object goes.
class PatternSwap {
 public:
  explicit PatternSwap(std::string pattern) : saved_(st().pattern) { st().pattern = std::move(pattern); }
  ~PatternSwap() { st().pattern = saved_; }
  PatternSwap(const PatternSwap&) = delete;
  PatternSwap& operator=(const PatternSwap&) = delete;

 private:
  std::string saved_;
};

// The character for zap-to-char: typed, or the next queued answer. -1 when
// aborted.
int read_zap_char() {
  if (ed().echo.answersFromQueue) {
    std::string answer;
    int status = read_string("Zap to char:", answer, 3);
    return status == PROMPT_ANSWERED ? static_cast<unsigned char>(answer[0]) : -1;
  }
  int key = ask_char("Zap to char:", 32, 127, false);
  if (key < 32 || key > 127) return -1;
  macro_record_answer(std::string(1, static_cast<char>(key)));
  return key;
}

}  // namespace

int flush_lines(int flags, int n) { return filter_lines(flags, Filter::Flush); }

int keep_lines(int flags, int n) { return filter_lines(flags, Filter::Keep); }

int count_matches(int flags, int n) {
  int status = read_search_pattern("Count Matches");
  if (status != TRUE) return status;
  MatchFinder finder(true);
  if (!finder.ready()) return FALSE;
  echo_message("Searching...");
  TextPos at{ed().text.curwp->dotLine, ed().text.curwp->dotOffset};
  TextPos s, e;
  int64_t count = 0;
  while (finder.next(at, s, e)) {
    ++count;
    at = e;
  }
  if (finder.interrupted()) return ABORT;
  echo_message("'%s' found %ld times.", {st().pattern, static_cast<long long>(count)});
  return TRUE;
}

int zap_to_char(int flags, int n) {
  int c = read_zap_char();
  if (c < 0) return ABORT;
  // No character to reach: nothing is killed.
  if (n == 0) return TRUE;
  EditorWindow* wp = ed().text.curwp;
  TextPos was{wp->dotLine, wp->dotOffset};
  TextPos mark{wp->markLine, wp->markOffset};
  UndoStartPoint undoStart;
  set_mark_command(flags, n);
  PatternSwap swap(std::string(1, static_cast<char>(c)));
  for (int i = 0; i < (n < 0 ? -n : n); ++i) {
    if ((n > 0 ? forward_search() : backward_search()) == TRUE) continue;
    wp->dotLine = was.line;
    wp->dotOffset = was.offset;
    wp->markLine = mark.line;
    wp->markOffset = mark.offset;
    wp->flags |= WF_MOVE;
    if (!(st().regexOverride && !st().compiled))
      echo_message("%sSearch failed: \"%s\".", {st().regexOverride ? "Regex " : "", st().pattern});
    return FALSE;
  }
  // Forward: stop before the character; backward: start just after it.
  if (n > 0)
    backward_char(FF_RAND, 1);
  else
    forward_char(FF_RAND, 1);
  int status = kill_region(flags, n);
  if (status == TRUE) undoStart.record();
  return status;
}

}  // namespace quern
