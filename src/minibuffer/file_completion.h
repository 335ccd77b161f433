// Completion of file names typed at a prompt: the directory entries that
// begin with the last component of the answer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "minibuffer/completion.h"

namespace quern {

struct FileCompletion {
  CompletionResult result = CompletionResult::NoMatch;
  std::string added;               // characters to append to the answer
  std::vector<std::string> names;  // the matching entries, directories ending in '/'
  bool embeddedSpace = false;      // refused: "Can't autocomplete with embedded spaces!"
  bool continueInside = false;     // Tab found one directory: complete inside it next
};

// `key` is ' ' (every entry) or '\t' (directories only). A relative answer
// starts at the editor's current directory; an empty one lists it.
FileCompletion complete_file(std::string_view answer, int key);
// Fills "*completions*" with the entries, under the heading that tells what
// the other key would list.
void fill_file_completions(const FileCompletion& c, int key);

}  // namespace quern
