// next-error and previous-error: the job's log read line by line for
// references to files and lines, which are then visited.
#include <string>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "display/display.h"
#include "edit/motion.h"
#include "external/command_answers.h"
#include "external/compile.h"
#include "external/job.h"
#include "files/filename.h"
#include "files/visit.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

// Steps through the log buffer from the log window's dot, has parse_error_line classify each line,
// and stops at the first one that is a reference. Dot stays on that line, so the next call goes on
// from there in either direction. The reference is then visited by running ordinary editor
// commands with their answers supplied.
constexpr size_t REFERENCE_MAX = 128;

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The window that shows the log, made current; null when it could not be shown.
EditorWindow* log_window(Buffer* log) {
  TextState& t = ed().text;
  if (t.curbp == log) return t.curwp;
  for (EditorWindow* wp = t.wheadp; wp; wp = wp->next) {
    if (wp->buffer != log) continue;
    t.curwp = wp;
    t.curbp = log;
    mark_windows(WF_MODE);
    return wp;
  }
  return buffer_show_elsewhere(log) == TRUE ? t.curwp : nullptr;
}

int visit_reference(const ErrorReference& ref) {
  const std::string& dir = ed().jobs.directory;
  // Comes before the lookup, since buffer_find and efile get the name as the log spells it, often
  // relative to where the job ran.
  if (!dir.empty()) set_current_directory(dir);
  if (ref.kind != ErrorReference::File) return TRUE;
  int status;
  if (buffer_find(ref.file, false))
    status = run_with_answers(switch_to_buffer_other_window, {ref.file});
  else
    status = run_with_answers(efile, {ref.file});
  // Without a successful visit the line number would be applied to whatever buffer is current.
  if (status != TRUE || ref.line.empty()) return status;
  return run_with_answers(goto_line, {ref.line});
}

int walk_log(int direction) {
  const std::string log = log_file_name();
  Buffer* bp = find_file_buffer(log);
  if (!bp) {
    echo_message("Can't find log file [%s].", {log});
    return FALSE;
  }
  EditorWindow* wp = log_window(bp);
  if (!wp) return FALSE;
  Line* lp = wp->dotLine;
  ErrorReference ref;
  std::string text;
  for (;;) {
    lp = direction > 0 ? lp->next : lp->prev;
    // The header line closes the ring at both ends. Dot is not moved onto it, so a repeated call
    // reports the end again and the opposite command turns back.
    if (lp == bp->headerLine) {
      echo_message("End of log.");
      return TRUE;
    }
    wp->dotLine = lp;
    wp->dotOffset = 0;
    wp->flags |= WF_MOVE;
    text = line_string(lp);
    if (text.size() < 2 || text[0] == ' ' || text[0] == '\t') continue;
    ref = parse_error_line(text);
    if (ref.kind != ErrorReference::None) break;
  }
  // The line found is the log window's first row.
  wp->topLine = lp;
  wp->flags |= WF_HARD;
  const int status = visit_reference(ref);
  echo_message("%s", {text});
  return status;
}

}  // namespace

// The name ends at the first "(" or ":" after a dot, so the colon in "C:\a.c(12)" is passed over.
// "main.c(120): x" gives name "main.c", rest "120): x" and line "120".
ErrorReference parse_error_line(std::string_view text) {
  ErrorReference ref;
  bool flagged = false;
  for (std::string_view word : {"Error", "Warning"}) {
    if (starts_with(text, word)) {
      flagged = true;
      text.remove_prefix(word.size());
      break;
    }
  }
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.remove_prefix(1);
  text = text.substr(0, REFERENCE_MAX);

  bool dot = false;
  size_t end = 0;
  for (;; ++end) {
    if (end == text.size()) return ref;  // no end to the name
    const char c = text[end];
    if (dot && (c == '(' || c == ':' || (flagged && c == ' '))) break;
    // Without a leading Error or Warning, a blank inside the name means ordinary output: "gcc -c
    // main.c" is no reference.
    if (!flagged && (c == ' ' || c == '\t')) return ref;
    if (c == '.') dot = true;
  }
  const std::string_view name = text.substr(0, end);
  const std::string_view rest = text.substr(end + 1);
  if (rest.empty()) {
    ref.kind = ErrorReference::File;
    ref.file = name;
    return ref;
  }
  // "main.c: In function" has a blank after the colon, so the walk stops there but opens no file.
  if (!(rest[0] == ':' || (rest[0] >= '0' && rest[0] <= '9'))) {
    ref.kind = ErrorReference::Message;
    return ref;
  }
  ref.kind = ErrorReference::File;
  ref.file = name;
  // With neither character found, the whole rest is taken: "Error main.c 120" gives "120".
  const size_t stop = rest.find_first_of("):");
  ref.line = rest.substr(0, stop);
  return ref;
}

int next_error(int flags, int n) { return walk_log(1); }
int previous_error(int flags, int n) { return walk_log(-1); }

}  // namespace quern
