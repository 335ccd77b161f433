// The search commands: reading the pattern, searching forward and backward,
// repeating the last search, and the search switches and case code.
#include "search/search_commands.h"

#include <string>

#include "core/buffer_text.h"
#include "core/editor.h"
#include "display/display.h"
#include "display/window.h"
#include "edit/answer.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"
#include "search/search.h"

namespace quern {
namespace {

// Reads a pattern when one is needed, searches from the point in the asked direction, and reports
// a failure in the echo area. The plain, regex and repeat commands share one path through
// run_search, which works on the common search state: pattern, regex override and last direction.
// The regex commands are the plain ones run under a temporary override. The switch commands change
// state that later searches and replaces read.
SearchState& st() { return ed().search; }

const char* regex_prefix() { return st().regexOverride ? "Regex " : ""; }

// Sets the regex override for the life of the object, then puts it back.
class RegexOverride {
 public:
  // Saves the old value instead of assuming false, so a regex command leaves the override on when
  // it was on before.
  RegexOverride() : saved_(st().regexOverride) { st().regexOverride = true; }
  ~RegexOverride() { st().regexOverride = saved_; }
  RegexOverride(const RegexOverride&) = delete;
  RegexOverride& operator=(const RegexOverride&) = delete;

 private:
  bool saved_;
};

int report_failure() {
  // A pattern that does not compile has already said why.
  if (st().regexOverride && !st().compiled) return FALSE;
  echo_message("%sSearch failed: \"%s\".", {regex_prefix(), st().pattern});
  return FALSE;
}

int run_search(int direction) {
  int status = direction == SEARCH_FORWARD ? forward_search() : backward_search();
  if (status != TRUE) return report_failure();
  // Set only after a match, so a failed search keeps the direction that search_again repeats,
  // though the pattern may already be the new one.
  st().lastSearch = direction;
  return TRUE;
}

int search_command(int flags, int direction) {
  // With FF_RAND set the prompt is skipped and the stored pattern is searched for.
  if (!(flags & FF_RAND)) {
    int status = read_search_pattern(direction == SEARCH_FORWARD ? "Search Forward" : "Search Backward");
    if (status != TRUE) return status;
  }
  return run_search(direction);
}

}  // namespace

// Any nonzero code gives the note, even 10, which changes only the replacing. Under the regex
// override it is left out.
const char* search_case_note() {
  return st().caseCode != 0 && !st().regexOverride ? " (casemode)" : "";
}

int read_search_pattern(std::string_view word) {
  std::string answer;
  // With case code 1 and the override off, "Search Forward" prompts as "Search Forward
  // (casemode):"; with the override on, as "Regex Search Forward:".
  int status = read_string("%s%s:", answer, SEARCH_TEXT_MAX + 1,
                           {regex_prefix(), std::string(word) + search_case_note()});
  if (status == PROMPT_ABORTED) return ABORT;
  // An empty answer leaves the old pattern in place and stops the command; it does not repeat the
  // last search.
  if (status != PROMPT_ANSWERED || answer.empty()) return FALSE;
  st().pattern = answer.substr(0, SEARCH_TEXT_MAX);
  return TRUE;
}

int search_forward(int flags, int n) { return search_command(flags, SEARCH_FORWARD); }

int search_backward(int flags, int n) { return search_command(flags, SEARCH_BACKWARD); }

int search_again(int flags, int n) {
  int last = st().lastSearch;
  if (last != SEARCH_FORWARD && last != SEARCH_BACKWARD) {
    echo_message("No last search");
    return FALSE;
  }
  return run_search(last);
}

int regex_search_forward(int flags, int n) {
  // Lives until the return value is computed, so the override covers the prompt, the search and
  // the failure message.
  RegexOverride on;
  return search_forward(flags, n);
}

int regex_search_backward(int flags, int n) {
  RegexOverride on;
  return search_backward(flags, n);
}

int regex_search_again(int flags, int n) {
  RegexOverride on;
  return search_again(flags, n);
}

int regex_set_mode(int flags, int n) { return answer_enable("REGEX search override %sabled.", st().regexOverride); }

int set_search_highlight(int flags, int n) { return answer_enable("Visual search match %sabled.", st().visualMatch); }

int set_search_all_buffers(int flags, int n) {
  return answer_enable("Search all open buffers %sabled.", st().allBuffers);
}

int set_find_after_replace(int flags, int n) {
  return answer_enable("Replace does Find Next %sabled", st().findAfterReplace);
}

int string_search(int flags, int n) {
  // Without a find dialog the search prompt stands in for it.
  return search_forward(flags & ~FF_RAND, n);
}

int set_case(int flags, int n) {
  SearchState& s = st();
  Buffer* info = list_buffer("*prompt*");
  if (!info) return FALSE;
  for (const char* line : {"Search/replace case codes:", "", "00  case insensitive search, case-match replace",
                           "01  case exact search, case-match replace", "10  case insensitive search, exact replace",
                           "11  case exact search, exact replace", ""})
    buffer_append_line(info, line);
  buffer_append_line(info, format_message("Default is %d%d", {(s.caseCode >> 1) & 1, s.caseCode & 1}));
  popup_buffer(info, true, false);
  update();
  for (;;) {
    std::string answer;
    int status = read_string("Case :", answer, SEARCH_TEXT_MAX + 1);
    if (status == PROMPT_ABORTED) return ABORT;
    // Only the first two characters count, so "01x" passes as 01. The size test comes first and
    // keeps the indexing in range.
    bool good = answer.size() >= 2 && (answer[0] == '0' || answer[0] == '1') && (answer[1] == '0' || answer[1] == '1');
    if (good) {
      // The first digit becomes bit 1 (exact replace), the second bit 0 (exact search): "10" gives
      // 2. An abort never gets here, so it leaves the code unchanged.
      s.caseCode = (answer[0] - '0') << 1 | (answer[1] - '0');
      s.scratch.clear();
      return TRUE;
    }
    beep();
    // Answers from a macro or the evaluator would give the same bad answer again.
    if (ed().echo.answersFromQueue) return FALSE;
  }
}

}  // namespace quern
