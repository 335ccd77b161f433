// Prompts: reading a text answer on the echo line, with completion of
// command, buffer and file names, or from the answer queue.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>
#include <string_view>

#include "minibuffer/echo.h"

namespace quern {

// Completion kinds and prompt options.
constexpr int COMPLETE_COMMAND = 0x01;
constexpr int COMPLETE_BUFFER = 0x02;
constexpr int COMPLETE_FILE = 0x04;
constexpr int PROMPT_FRESH_LINE = 0x08;
constexpr int PROMPT_CURSOR_HOME = 0x10;
constexpr int COMPLETE_MACRO = 0x40;
constexpr int COMPLETE_ABBREV = 0x80;

constexpr int PROMPT_ANSWERED = 1;
constexpr int PROMPT_EMPTY = 0;
constexpr int PROMPT_ABORTED = 2;

// Reads an answer of at most size - 2 characters. 1 answered, 0 empty, 2 aborted.
int read_string(std::string_view prompt, std::string& answer, int size,
                std::initializer_list<MsgArg> args = {});
int read_string_completing(std::string_view prompt, std::string& answer, int size, int flags,
                           std::initializer_list<MsgArg> args = {});
// The next prompt starts with `text` (once).
void set_prompt_default(std::string_view text, bool cursorAtStart);
// Text pasted while a prompt reads: its first line goes into the answer
// (`fromUtf8`: it came in UTF-8, else as the text's own bytes).
void prompt_paste(std::string_view text, bool fromUtf8);

// While one lives (and `off` is set), prompts take no default or starting
// text: answers come from queued keys or the evaluator, whole.
class PromptDefaultsOff {
 public:
  explicit PromptDefaultsOff(bool off = true);
  ~PromptDefaultsOff();
  PromptDefaultsOff(const PromptDefaultsOff&) = delete;
  PromptDefaultsOff& operator=(const PromptDefaultsOff&) = delete;

 private:
  bool off_;
  bool saved_;
};
// Queues answers for the prompts that follow (evaluator, macro playback).
void answers_begin(const std::vector<std::string>& answers);
void answers_end();
// While answers are queued, takes the next one whole (no prompt, so no
// prompt size cuts it) and returns true; false when answers are typed.
bool answer_take_queued(std::string& out);

}  // namespace quern
