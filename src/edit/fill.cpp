// Filling: re-breaking the words of a paragraph or region before the fill
// column, and the fill settings.
#include "edit/fill.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/line_find.h"
#include "core/undo.h"
#include "display/display.h"
#include "edit/answer.h"
#include "edit/insdel.h"
#include "edit/paragraph.h"
#include "edit/region.h"
#include "files/busy.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

// A word must be shorter than this many bytes, so 1023 still fits.
constexpr size_t WORD_MAX = 1024;

EditorWindow* win() { return ed().text.curwp; }
Buffer* buf() { return ed().text.curbp; }
bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

// An empty prefix never matches, so callers need no test of their own for a buffer without one.
bool starts_with(const Line* lp, const std::string& s) {
  return !s.empty() && static_cast<size_t>(lp->used) >= s.size() &&
         std::equal(s.begin(), s.end(), reinterpret_cast<const char*>(lp->text()));
}

std::string without_leading_blanks(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && is_blank(static_cast<uint8_t>(s[i]))) ++i;
  return s.substr(i);
}

// "Working..." now and then while a long fill reads its words, and the
// yield rule, so that the screen stays alive and C-g stops the fill.
class FillProgress {
 public:
  // Counts `chars` more characters read; true when the user typed C-g.
  bool step(int64_t chars) {
    // The clock is read only after another 1000 characters, and the message is shown only when
    // yieldRate milliseconds have passed since the last one. The yield step below runs on each
    // call, so C-g is noticed between the lines of a short paragraph too.
    since_ += chars;
    if (since_ >= SHOW_EVERY) {
      since_ = 0;
      auto now = std::chrono::steady_clock::now();
      if (now - shown_ >= std::chrono::milliseconds(ed().text.yieldRate)) {
        shown_ = now;
        echo_message("Working...");
      }
    }
    return yield_.step();
  }

 private:
  static constexpr int64_t SHOW_EVERY = 1000;
  BusyYield yield_;
  int64_t since_ = 0;
  std::chrono::steady_clock::time_point shown_ = std::chrono::steady_clock::now();
};

// Both failures are found while the words are being read, before any edit: fill_lines turns
// WordTooLong into FALSE and Stopped into ABORT.
enum class FillResult { Done, WordTooLong, Stopped };

struct Word {
  std::string text;
  // Display columns, not bytes, measured where the word stood in the old text.
  int64_t width;
  bool sentenceEnd;  // two spaces follow it when double spacing
};

// The new text of the lines [first, end): the first line keeps what stands
// before its first word; the words follow one space apart (two after a
// sentence end that had them or ended a line), a line breaking before a word
// that would pass the fill column. Nothing is changed here, so stopping on
// C-g leaves the text as it was.
FillResult filled_lines(Buffer* bp, Line* first, Line* end, std::vector<std::string>& out, FillProgress& progress) {
  bool indentMode = has_mode(bp, MAP_INDENT);
  const std::string prefix = bp->hasFillPrefix ? bp->fillPrefix : std::string();
  // In indent mode each new line gets its indentation built separately, so the prefix's own
  // leading blanks are dropped here or they would be added twice.
  const std::string written = indentMode ? without_leading_blanks(prefix) : prefix;
  bool doubleSpace = ed().edit.doubleSpaceOnFill;
  // Everything before the first word character stays as it is: for "  * item" lead is 4, so the
  // bullet is never moved or broken off. A first line without any word character keeps only its
  // blanks, and its punctuation is filled like words.
  int32_t lead = 0;
  while (lead < first->used && !is_word(first->get(lead))) ++lead;
  if (lead == first->used) {
    lead = 0;
    while (lead < first->used && is_blank(first->get(lead))) ++lead;
  }
  int32_t indentEnd = 0;
  while (indentEnd < first->used && is_blank(first->get(indentEnd))) ++indentEnd;
  int64_t indentCol = display_column(first, indentEnd);

  std::vector<Word> words;
  for (Line* lp = first; lp != end; lp = lp->next) {
    if (progress.step(lp->used + 1)) return FillResult::Stopped;
    int32_t i = 0;
    if (lp == first) i = lead;
    else if (starts_with(lp, prefix)) i = static_cast<int32_t>(prefix.size());
    // Widths are summed from the real column, because the width of a tab depends on where it
    // starts.
    int64_t col = display_column(lp, i);
    while (i < lp->used) {
      if (is_blank(lp->get(i))) {
        col += char_width(lp, i, col);
        i = char_next(lp, i);
        continue;
      }
      int32_t from = i;
      int64_t fromCol = col;
      while (i < lp->used && !is_blank(lp->get(i))) {
        col += char_width(lp, i, col);
        i = char_next(lp, i);
      }
      Word w{std::string(reinterpret_cast<const char*>(lp->text()) + from, static_cast<size_t>(i - from)), col - fromCol,
             false};
      if (w.text.size() >= WORD_MAX) return FillResult::WordTooLong;
      // Two spaces follow a sentence end at a line end, or where it had two.
      bool lineEnd = i == lp->used;
      // The loop stopped at a blank at i, so only the one after it needs a test. "end.  Next"
      // counts as a sentence end, while "e.g. this" keeps its single space. A lone blank that
      // closes the line counts as two.
      bool twoBlanks = !lineEnd && (i + 1 == lp->used || is_blank(lp->get(i + 1)));
      w.sentenceEnd = doubleSpace && (char_class(lp->get(i - 1)) & CC_SENTENCE_END) && (lineEnd || twoBlanks);
      words.push_back(std::move(w));
    }
  }
  // A first line that lacks the prefix gets it glued to its first word, so no line break can come
  // between them.
  if (!prefix.empty() && !starts_with(first, prefix) && !words.empty()) {
    words.front().text.insert(0, written);
    words.front().width += static_cast<int64_t>(written.size());
  }

  std::string indent;
  if (indentMode) {
    int tab = std::max(1, ed().display.tabWidth);
    int64_t c = indentCol;
    // Whole tabs first, then spaces for the rest: column 10 with a tab width of 4 gives two tabs
    // and two spaces.
    if (ed().edit.useTabs) indent.append(static_cast<size_t>(c / tab), '\t'), c %= tab;
    indent.append(static_cast<size_t>(c), ' ');
  }
  const int64_t fill = bp->fillColumn;
  std::string line(reinterpret_cast<const char*>(first->text()), static_cast<size_t>(lead));
  int64_t col = display_column(first, lead);
  bool hasWord = false;
  bool twoSpaces = false;
  for (const Word& w : words) {
    int64_t gap = twoSpaces ? 2 : 1;
    // A word may end exactly at the fill column. With fill 70, col 64 and a gap of 1, a word of
    // width 5 reaches 70 and stays, while one of width 6 starts a new line. Without a word on the
    // line there is no break, so a word wider than the column gets a line to itself instead of
    // looping out empty ones.
    if (hasWord && col + gap + w.width > fill) {
      out.push_back(std::move(line));
      line = indent + written;
      // The next line starts at the column its indentation and prefix take up, which must match
      // the text put into line above.
      col = (indentMode ? indentCol : 0) + static_cast<int64_t>(written.size());
      hasWord = false;
    }
    if (hasWord) {
      line.append(static_cast<size_t>(gap), ' ');
      col += gap;
    }
    line += w.text;
    col += w.width;
    hasWord = true;
    twoSpaces = w.sentenceEnd;
  }
  // The last line is still open when the words run out. Pushing it here also means the result has
  // at least one line, even when no words were found.
  out.push_back(std::move(line));
  return FillResult::Done;
}

// Replaces the lines [first, end) with their filled text, as one undo record.
int fill_lines(Line* first, Line* end, UndoStartPoint& start, FillProgress& progress) {
  Buffer* bp = buf();
  EditorWindow* wp = win();
  std::vector<std::string> lines;
  echo_message("Filling...");
  switch (filled_lines(bp, first, end, lines, progress)) {
    case FillResult::WordTooLong:
      echo_message("Word too long!");
      return FALSE;
    case FillResult::Stopped:
      return ABORT;
    case FillResult::Done:
      break;
  }
  // Starting at -1 leaves out the line end of the last line, which must survive the delete. Lines
  // of 10, 20 and 5 bytes give 11 + 21 + 6 - 1 = 37.
  int64_t count = 0, chars = -1;
  for (Line* lp = first; lp != end; lp = lp->next) ++count, chars += lp->used + 1;
  wp->dotLine = first;
  wp->dotOffset = 0;
  // The undo record has to cover the old lines before they are deleted, so the ones after the
  // first are added here. Once the new text is in, undo_set_line_count below gives the number of
  // lines that replaced them.
  if (undo_begin() && count > 1) undo_add(first->next, count - 1);
  if (chars > 0 && line_delete(chars, KILL_NONE, false) != TRUE) return FALSE;
  for (size_t k = 0; k < lines.size(); ++k) {
    // Line ends go between the new lines only, since the old last one was kept.
    if (k > 0 && line_newline() != TRUE) return FALSE;
    if (!lines[k].empty() && line_insert_text(lines[k]) != TRUE) return FALSE;
  }
  undo_set_line_count(static_cast<int64_t>(lines.size()));
  start.record();
  wp->leftColumn = 0;
  wp->flags |= WF_MOVE | WF_HARD;
  mark_windows(WF_HARD);
  echo_message("Done.");
  return TRUE;
}

// Puts the point back on line `number` at `offset` (within the line) when the
// preserve setting asks for it.
void place_after_fill(int64_t number, int32_t offset) {
  // The target is the old line number and byte offset, not the same word, which may have moved to
  // another line. Both are clamped because the filled text can have fewer or shorter lines.
  if (!ed().edit.preserveDotAfterFill) return;
  EditorWindow* wp = win();
  wp->dotLine = line_at(buf(), std::max<int64_t>(1, std::min(number, line_count(buf()))));
  wp->dotOffset = std::min(offset, wp->dotLine->used);
}

// Fills the paragraph at the point (or the next one after it).
int fill_one(FillProgress& progress) {
  Buffer* bp = buf();
  EditorWindow* wp = win();
  int64_t number = line_number(bp, wp->dotLine);
  int32_t offset = wp->dotOffset;
  // Created before the paragraph moves below change the point, and recorded by fill_lines only
  // once the new text is in.
  UndoStartPoint start;
  // Set only around the two paragraph moves, which run while it holds, and cleared before any text
  // changes.
  ed().edit.fillingModified = has_mode(bp, MAP_MODIFIED_FILL);
  forward_paragraph(FF_RAND, 1);
  // end is the first line not to be filled. A point inside a line, or on a last line that is no
  // paragraph boundary, means that line still belongs to the paragraph, so end is the one after
  // it.
  Line* end = wp->dotOffset > 0 || (wp->dotLine->next == bp->headerLine && !paragraph_boundary(bp, wp->dotLine))
                  ? wp->dotLine->next
                  : wp->dotLine;
  backward_paragraph(FF_RAND, 1);
  ed().edit.fillingModified = false;
  Line* first = wp->dotLine;
  if (first == end) return TRUE;  // nothing but blank lines
  int status = fill_lines(first, end, start, progress);
  if (status == TRUE) place_after_fill(number, offset);
  return status;
}

}  // namespace

int fill_paragraph(int flags, int n) {
  Buffer* bp = buf();
  if (!buffer_may_change(bp) || n <= 0) return FALSE;
  EditorWindow* wp = win();
  UndoGroup group;
  echo_message("Working...");
  // One progress object serves all n paragraphs, so its counts and message timing carry on from
  // one to the next.
  FillProgress progress;
  for (int i = 0; i < n; ++i) {
    int status = fill_one(progress);
    if (status != TRUE) return status;
    if (i + 1 == n) break;
    // The next round starts at the first line below the point that is not empty; reaching the
    // header line ends the command early with TRUE.
    Line* lp = wp->dotLine->next;
    while (lp != bp->headerLine && lp->used == 0) lp = lp->next;
    if (lp == bp->headerLine) break;
    wp->dotLine = lp;
    wp->dotOffset = 0;
  }
  return TRUE;
}

// Works in two passes: it first counts the paragraph moves needed to get from the region's start
// to its end, then goes back and lets fill_paragraph fill that many. Counting changes no text, so
// C-g there only has to put the point back at the start.
int fill_region(int flags, int n) {
  Region r;
  int status = get_region(r);
  if (status != TRUE) return status;
  Buffer* bp = buf();
  EditorWindow* wp = win();
  // The end is kept as a line number, since lines can be compared for order only by their numbers.
  int64_t endNumber = line_number(bp, r.last);
  wp->dotLine = r.first;
  wp->dotOffset = r.firstOffset;
  int count = 0;
  BusyYield yield;
  for (;;) {
    if (yield.step()) {
      wp->dotLine = r.first;
      wp->dotOffset = r.firstOffset;
      return ABORT;
    }
    Line* before = wp->dotLine;
    int32_t beforeOffset = wp->dotOffset;
    forward_paragraph(FF_RAND, 1);
    ++count;
    int64_t at = line_number(bp, wp->dotLine);
    if (at > endNumber || (at == endNumber && wp->dotOffset >= r.lastOffset)) break;
    if (wp->dotLine == before && wp->dotOffset == beforeOffset) break;  // the end of the buffer
    if (count == 32767) break;
  }
  int64_t firstNumber = line_number(bp, r.first);
  wp->dotLine = r.first;
  wp->dotOffset = r.firstOffset;
  bool& preserve = ed().edit.preserveDotAfterFill;
  bool kept = preserve;
  // fill_paragraph goes on from where each fill leaves the point, so for several paragraphs the
  // point must not be put back in between. The user's setting returns right after, and the point
  // then goes to the start of the region's first line.
  if (count > 1) preserve = false;
  status = fill_paragraph(flags | FF_RAND, count);
  preserve = kept;
  if (status == TRUE && count > 1 && preserve) place_after_fill(firstNumber, 0);
  return status;
}

int fill_region_as_paragraph(int flags, int n) {
  Buffer* bp = buf();
  if (!buffer_may_change(bp)) return FALSE;
  Region r;
  int status = get_region(r);
  if (status != TRUE) return status;
  EditorWindow* wp = win();
  int64_t number = line_number(bp, wp->dotLine);
  int32_t offset = wp->dotOffset;
  UndoGroup group;
  UndoStartPoint start;
  echo_message("Working...");
  FillProgress progress;
  // Lines are filled whole, even when the region starts or ends in the middle of one, and
  // paragraph boundaries inside it are ignored.
  status = fill_lines(r.first, r.last->next, start, progress);
  if (status == TRUE) place_after_fill(number, offset);
  return status;
}

int set_fill_column(int flags, int n) {
  int64_t value = n;
  if (!(flags & FF_ARG)) {
    std::string answer;
    if (answer_read("Fill Col:", 5, answer) != TRUE || !answer_number(answer, value)) return FALSE;
  }
  // Both a typed number and a numeric argument are brought into 1 to 180, so 0 becomes 1 and 999
  // becomes 180.
  int col = static_cast<int>(std::clamp<int64_t>(value, 1, 180));
  buf()->fillColumn = col;
  // During evaluation the value becomes the default as well as the current buffer's column.
  if (flags & FF_EVAL) ed().text.defaultFillColumn = col;
  echo_message("Fill column set to %d", {col});
  return TRUE;
}

int set_fill_prefix(int flags, int n) {
  Buffer* bp = buf();
  EditorWindow* wp = win();
  bp->fillPrefix.clear();
  bp->hasFillPrefix = false;
  // The prefix is the text from the line start to the point, so running this at the start of a
  // line removes the old prefix.
  if (wp->dotOffset == 0) return TRUE;
  bool cut = wp->dotOffset >= 1024;
  size_t len = cut ? 1022 : static_cast<size_t>(wp->dotOffset);
  bp->fillPrefix.assign(reinterpret_cast<const char*>(wp->dotLine->text()), len);
  bp->hasFillPrefix = true;
  echo_message("Prefix: '%s' %s", {bp->fillPrefix.c_str(), cut ? "(truncated)" : ""});
  return TRUE;
}

int set_fill_position(int flags, int n) {
  return answer_enable("Preserve dot after fill %sabled.", ed().edit.preserveDotAfterFill);
}

int toggle_doublespace_on_fill(int flags, int n) {
  return answer_enable("Doublespace on punctuation %sabled.", ed().edit.doubleSpaceOnFill);
}

}  // namespace quern
