// State of the echo-line prompts: the one-shot default answer, the answer
// queue fed by macros and the evaluator, and the completion list.
#pragma once
#include <string>
#include <vector>

namespace quern {

struct EditorWindow;

struct PromptState {
  std::string defaultAnswer;
  bool hasDefault = false;
  bool defaultAtStart = false;
  bool defaultsAllowed = true;
  std::string presetFileAnswer;
  bool hasPresetFileAnswer = false;
  // Recorded answers; position answers.size() stands for the empty entry
  // that separates the last answer from the first.
  std::vector<std::string> answers;
  size_t nextAnswer = 0;
  EditorWindow* completionWindow = nullptr;
  int attempts = 0;
  // execute-extended-command
  std::string lastCommand;
  bool offerLastCommand = false;  // toggle-extended
  // The command describe-function shows when called by another command.
  std::string functionName;
  // Text pasted into the terminal while a prompt reads, for the prompt to
  // take (its first line), in UTF-8 or, from a Latin-1 terminal, as bytes.
  std::string pasted;
  bool hasPasted = false;
  bool pastedUtf8 = false;
};

}  // namespace quern
