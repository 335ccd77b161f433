// Test harness: a fresh editor on the headless front end, text loaded with the
// point marked, keys fed by name, and the results read back.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor.h"
#include "frontend/headless.h"

namespace quern::test {

class TestEditor {
 public:
  explicit TestEditor(int rows = 25, int cols = 80);
  ~TestEditor();

  Editor& editor() { return *editor_; }
  HeadlessFrontEnd& fe() { return *fe_; }
  Buffer* buffer() { return editor_->text.curbp; }
  EditorWindow* window() { return editor_->text.curwp; }

  // Replaces the current buffer's text. `text` holds lines as a file would
  // (a final newline is optional); `point` marks the point and `mark`, when
  // present, the mark. The buffer is left unchanged-flagged, lines untouched.
  void load(std::string_view text, char point = '|', char mark = '\0');
  // The buffer as a file would hold it: every line followed by a newline.
  std::string text();
  // The same with the point (and the mark, when asked) marked.
  std::string state(char point = '|', char mark = '\0');

  // Feeds keys in the key-name notation ("C-u 3 x") and runs commands until
  // the input is used up. Fails the test when a name does not parse or a
  // command waited for input that never came.
  void keys(std::string_view names);
  // Queues keys without running commands (for calling a reader directly).
  void queue(std::string_view names);
  // Queues the characters of `text` as typed keys without running commands,
  // as a UTF-8 terminal sends them: a character beyond ASCII is one key.
  void queue_typed(std::string_view text);
  // Feeds the characters of `text` as typed keys.
  void type(std::string_view text);
  void run_until_idle();

  std::string echo() { return editor_->echo.text; }
  const std::vector<std::string>& messages() { return editor_->echo.messages; }
  std::string last_message() { return messages().empty() ? std::string() : messages().back(); }
  int beeps() { return editor_->echo.beeps; }

 private:
  HeadlessFrontEnd* fe_;
  std::unique_ptr<Editor> editor_;
  std::unique_ptr<EditorScope> scope_;
};

}  // namespace quern::test
