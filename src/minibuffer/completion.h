// Completion of names typed at a prompt, and the list of possible completions.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quern {

struct EditorWindow;

enum class CompletionResult { NoMatch, Ambiguous, Added, Exact };

struct Completion {
  CompletionResult result;
  std::string added;  // characters to append to the answer
};

// `key` is ' ' (one word at a time), '\t' or '\r'.
Completion complete_command(std::string_view answer, int key);
Completion complete_buffer(std::string_view answer, int key);
// Abbreviations: one candidate completes the answer to it, several do not.
Completion complete_abbrev(std::string_view answer);
// Fills "*completions*" with the names that begin with `prefix` and shows it.
void show_completions(std::string_view prefix, int flags);
// Shows "*completions*" as it was filled, in a window other than the current one.
void show_completion_list();
// Whether the list is on the screen now.
bool completion_list_shown();
// The window that shows the list, or null once it was deleted.
EditorWindow* completion_window();
// Scrolls the shown list by a line; false when no list is shown.
bool scroll_completions(int direction);
// The text of the completion list for `names` in a line of `width` columns.
std::string completion_columns(const std::vector<std::string>& names, int width, int tabWidth);

}  // namespace quern
