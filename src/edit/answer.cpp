// Reading numbers and on/off answers for the editing commands.
#include "edit/answer.h"

#include <limits>

#include "core/status.h"
#include "minibuffer/prompt.h"

namespace quern {

int answer_read(std::string_view prompt, int size, std::string& out, std::initializer_list<MsgArg> args) {
  int status = read_string(prompt, out, size, args);
  if (status == PROMPT_ABORTED) return ABORT;
  return status == PROMPT_ANSWERED && !out.empty() ? TRUE : FALSE;
}

bool answer_number(std::string_view text, int64_t& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  constexpr int64_t limit = std::numeric_limits<int64_t>::max();
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    v = v > (limit - digit) / 10 ? limit : v * 10 + digit;
  }
  value = negative ? -v : v;
  return true;
}

int answer_enable(std::string_view format, bool& state) {
  std::string prompt = format_message(format, {state ? "en" : "dis"}) + " (1 to enable, 0 to disable): ";
  std::string answer;
  // The prompt is built text: it goes to the reader as an argument, never as a format.
  int status = answer_read("%s", 3, answer, {prompt});
  if (status != TRUE) return status;
  state = answer == "1";
  echo_message(format, {state ? "en" : "dis"});
  return TRUE;
}

}  // namespace quern
