// The replace commands: reading the pattern and the replacement, asking at
// each match, and going on through the other buffers.
#include "search/replace.h"

#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "display/display.h"
#include "edit/motion.h"
#include "files/visit.h"
#include "frontend/input_queue.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"
#include "search/search_commands.h"

namespace quern {
namespace {

SearchState& st() { return ed().search; }

const char* regex_prefix() { return st().regexOverride ? "Regex " : ""; }

constexpr const char* kAnswerHelp = "<SP> Replace, [.] Rep-end, <DEL> Don't, [!] Repl-rest <ESC> Quit";

// How the matches of a buffer are answered.
enum class Answer { Ask, One, All };

struct Run {
  Answer answer = Answer::Ask;
  bool query = false;
  bool rand = false;
  int64_t total = 0;
  bool quit = false;
  bool everything = false;  // ! at a buffer question
};

// Takes every buffer's visited mark away when the run ends, however it ends.
class VisitedMarks {
 public:
  VisitedMarks() = default;
  VisitedMarks(const VisitedMarks&) = delete;
  VisitedMarks& operator=(const VisitedMarks&) = delete;
  ~VisitedMarks() {
    for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) bp->stateFlags &= static_cast<uint8_t>(~BF_QRVISITED);
  }
};

// Sets the regex override for the life of the object, then puts it back.
class RegexOn {
 public:
  RegexOn() : saved_(st().regexOverride) { st().regexOverride = true; }
  ~RegexOn() { st().regexOverride = saved_; }
  RegexOn(const RegexOn&) = delete;
  RegexOn& operator=(const RegexOn&) = delete;

 private:
  bool saved_;
};

void put_dot(TextPos p) {
  EditorWindow* wp = ed().text.curwp;
  wp->dotLine = p.line;
  wp->dotOffset = p.offset;
  wp->flags |= WF_MOVE;
}

TextPos dot() { return {ed().text.curwp->dotLine, ed().text.curwp->dotOffset}; }

// Characters from s to e, a line end counting one.
int64_t chars_between(TextPos s, TextPos e) {
  int64_t n = 0;
  for (Line* lp = s.line; lp != e.line; lp = lp->next) n += lp->used + 1;
  return n - s.offset + e.offset;
}

// Replaces the match that ends at the point; the point ends after the
// replacement.
int replace_match(TextPos s, TextPos e) {
  // A selection shown now (the match highlight, or keyboard select) must
  // not be taken for one that typing replaces.
  if (ed().display.selectWord) selection_end();
  put_dot(e);
  int flags = (st().caseCode & CASE_EXACT_REPLACE) ? REPLACE_KEEP_CASE : 0;
  return line_replace(chars_between(s, e), st().replacement, flags);
}

// The key that answers a question; ESC with a key typed along with it stops
// the run and leaves that key to run after it.
int read_answer_key() {
  int key = key_read(false);
  if (key == KEY_ESC && (ed().dispatch.pushedBack || input_pending())) {
    int next = key_read(false);
    key_unread(next);
    key_unread(KEY_ESC);
  }
  return key;
}

bool is_skip_key(int key) { return key == 'n' || key == 'N' || key == 0x7F || key == CTRL('H') || key == KEY_DELETE; }

// Asks about the match that ends at the point: the key, after showing the
// help for any key that means nothing here.
int ask_about_match(TextPos s, const Run& run) {
  search_highlight(s.line, s.offset);
  update();
  const char* what = run.query ? "Query replacing '%s' with '%s'..." : "Replacing '%s' with '%s'...";
  echo_message(what, {st().pattern, st().replacement});
  for (;;) {
    int key = read_answer_key();
    if (key == ' ' || key == 'y' || key == 'Y' || key == '.' || key == '1' || key == '!' || is_skip_key(key) ||
        key == KEY_ESC || key == CTRL('G'))
      return key;
    echo_message(kAnswerHelp);
  }
}

void report_count(int64_t c) {
  ed().text.curwp->flags |= WF_HARD | WF_MODE;
  update();
  if (c == 0)
    echo_message("(No replacements done)");
  else if (c == 1)
    echo_message("(1 replacement done)");
  else
    echo_message("(%ld replacements done)", {static_cast<long long>(c)});
}

// Replaces in the current buffer from the point. FALSE when a replacement
// was refused; otherwise TRUE, with the count added to the run's total.
int one_buffer(Run& run) {
  Buffer* bp = ed().text.curbp;
  bp->stateFlags |= BF_QRVISITED;
  MatchFinder finder(st().regexOverride);
  if (!finder.ready()) return FALSE;
  ReplaceText text(st().replacement, (st().caseCode & CASE_EXACT_REPLACE) != 0);
  UndoStartPoint start;
  Answer answer = run.everything ? Answer::All : run.answer;
  TextPos at = dot();
  bool afterMatch = false;
  int64_t c = 0;
  int status = TRUE;
  for (;;) {
    if (answer == Answer::All) {
      if (!run.query) echo_message("Replacing '%s' with '%s'...", {st().pattern, st().replacement});
      int64_t k = 0;
      TextPos end;
      status = replace_rest(finder, text, at, afterMatch, k, end);
      c += k;
      if (k > 0) put_dot(end);
      if (status == ABORT) {
        keyboard_quit(FF_RAND, 1);
        run.quit = true;
        status = TRUE;
      }
      break;
    }
    TextPos s, e;
    if (!finder.next(at, s, e)) {
      run.quit = run.quit || finder.interrupted();
      break;
    }
    put_dot(e);
    if (st().regexOverride) st().lastMatchLength = static_cast<int32_t>(chars_between(s, e));
    int key = answer == Answer::One ? '1' : ask_about_match(s, run);
    if (key == KEY_ESC || key == CTRL('G')) {
      if (key == CTRL('G')) keyboard_quit(FF_RAND, 1);
      run.quit = true;
      break;
    }
    if (is_skip_key(key)) {
      at = e;
      afterMatch = true;
      continue;
    }
    status = replace_match(s, e);
    if (status != TRUE) break;
    ++c;
    if (key == '.' || key == '1') break;
    at = dot();
    finder.after(at);
    afterMatch = true;
    if (key == '!') answer = Answer::All;
  }
  start.record();
  if (status != TRUE) return status;
  report_count(c);
  run.total += c;
  return TRUE;
}

// The next buffer of the run, marked; null when every buffer was seen.
Buffer* next_unvisited() {
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) {
    if (bp->stateFlags & BF_QRVISITED) continue;
    bp->stateFlags |= BF_QRVISITED;
    if (bp->flags & BF_TEMPORARY) continue;
    return bp;
  }
  return nullptr;
}

// Whether to go on in `bp`: 'y', 'n', or 0 to stop the run.
int ask_next_buffer(Run& run, Buffer* bp) {
  if (run.everything) return 'y';
  if (!st().allBuffers) return 'n';
  for (;;) {
    echo_message("Next Buffer (%s), [y] Goto [n] Skip, <Ctrl-g> Quit ", {bp->name});
    int key = read_answer_key();
    if (key == 'y' || key == 'Y' || key == 'n' || key == 'N') return key | 0x20;
    if (key == '!') {
      run.everything = true;
      return 'y';
    }
    if (key == KEY_ESC) return 0;
    if (key == CTRL('G')) {
      keyboard_quit(FF_RAND, 1);
      return 0;
    }
    beep();
  }
}

int other_buffers(Run& run) {
  for (;;) {
    const DispatchState& d = ed().dispatch;
    if (d.macroDefining || ed().macro.playing || ed().echo.answersFromQueue || run.quit) break;
    Buffer* bp = next_unvisited();
    if (!bp) break;
    int answer = ask_next_buffer(run, bp);
    if (answer == 0) break;
    if (answer == 'n') continue;
    if (show_buffer_here(bp) != TRUE) {
      echo_message("Can't pop to buffer!");
      break;
    }
    update();
    beginning_of_buffer(FF_RAND, 1);
    int status = one_buffer(run);
    if (status != TRUE) return status;
  }
  echo_message("Total replacements :%ld", {static_cast<long long>(run.total)});
  return TRUE;
}

// Reads the pattern and the replacement (unless called by another command).
int read_strings(int flags, const char* word, const char* with) {
  if (flags & FF_RAND) {
    if (st().pattern.empty()) {
      echo_message("%sSearch failed: \"%s\".", {regex_prefix(), "no search string"});
      return FALSE;
    }
    return TRUE;
  }
  int status = read_search_pattern(word);
  if (status != TRUE) {
    echo_clear();
    return status;
  }
  std::string answer;
  status = read_string(with, answer, SEARCH_TEXT_MAX + 1, {st().pattern});
  if (status == PROMPT_ABORTED) return ABORT;
  if (!st().pattern.empty()) st().replacement = answer.substr(0, SEARCH_TEXT_MAX);
  return TRUE;
}

int run_replace(int flags, Run& run, const char* word, const char* with) {
  int status = read_strings(flags, word, with);
  if (status != TRUE) return status;
  VisitedMarks marks;
  UndoGroup group;
  status = one_buffer(run);
  if (status != TRUE) return status;
  if (run.rand) {
    echo_message("Total replacements :%ld", {static_cast<long long>(run.total)});
    return TRUE;
  }
  return other_buffers(run);
}

}  // namespace

int query_replace(int flags, int n) {
  if (ed().dispatch.macroDefining) {
    echo_message("Can't query replace in macro!");
    return FALSE;
  }
  Run run;
  run.query = true;
  run.rand = (flags & FF_RAND) != 0;
  return run_replace(flags, run, "Query replace", "Query replace '%s' with:");
}

int regex_query_replace(int flags, int n) {
  RegexOn on;
  return query_replace(flags, n);
}

int replace_string(int flags, int n) {
  Run run;
  run.rand = (flags & FF_RAND) != 0;
  if (run.rand) {
    run.answer = n == 1 ? Answer::One : Answer::All;
  } else {
    st().pattern.clear();
    st().replacement.clear();
    run.answer = Answer::All;
  }
  st().insideReplace = true;
  int status = run_replace(flags, run, "Replace string", "Replace '%s' with:");
  st().insideReplace = false;
  return status;
}

int string_search_replace(int flags, int n) {
  // Without a replace dialog the query prompts stand in for it.
  return query_replace(flags & ~FF_RAND, n);
}

}  // namespace quern
