// File-name completion from a directory listing.
#include "minibuffer/file_completion.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "files/filename.h"

namespace quern {
namespace {

// Completes the last component of a typed path against the directory that holds it. complete_file
// splits the answer at its last slash, collects the matching entries and works out the text they
// share beyond what was typed. The prompt appends that text and, when several names match, hands
// the same result and key to fill_file_completions. Nothing is kept between calls, so each one
// reads the directory again.
bool entry_is_directory(const std::string& dir, const char* name) {
  struct stat st {};
  std::string path = dir == "/" ? "/" + std::string(name) : dir + "/" + name;
  // stat follows symbolic links, so a link to a directory counts as one; an entry that cannot be
  // examined counts as a plain file.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of `dir` that begin with `prefix`, sorted; directories end in '/'.
std::vector<std::string> list_entries(const std::string& dir, std::string_view prefix, bool directoriesOnly) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return names;
  while (const dirent* e = ::readdir(d.get())) {
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || !name.starts_with(prefix)) continue;
    bool isDir = entry_is_directory(dir, e->d_name);
    if (directoriesOnly && !isDir) continue;
    names.push_back(std::string(name) + (isDir ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The first name sets the upper bound and each name can only lower it: "main.c" and "make" give 2.
// `names` must not be empty, as front() is read at once.
size_t shared_length(const std::vector<std::string>& names) {
  size_t n = names.front().size();
  for (const std::string& s : names) {
    size_t i = 0;
    while (i < n && i < s.size() && s[i] == names.front()[i]) ++i;
    n = i;
  }
  return n;
}

}  // namespace

FileCompletion complete_file(std::string_view answer, int key) {
  FileCompletion c;
  if (answer.find(' ') != std::string_view::npos) {
    c.embeddedSpace = true;
    return c;
  }
  size_t slash = answer.rfind('/');
  // The slash stays in the directory part, so "/etc" looks in "/" and not in the current
  // directory, which an empty part stands for.
  std::string_view dirPart = slash == std::string_view::npos ? std::string_view() : answer.substr(0, slash + 1);
  std::string_view prefix = slash == std::string_view::npos ? answer : answer.substr(slash + 1);
  std::string dir = dirPart.empty() ? current_directory() : expand_file_name(dirPart);
  c.names = list_entries(dir, prefix, key == '\t');
  if (c.names.empty()) return c;
  size_t shared = shared_length(c.names);
  // Every name starts with the prefix, so only what follows it is new: "ma" against "main.c" and
  // "main.h" shares 5 characters and adds "in.".
  c.added = c.names.front().substr(prefix.size(), shared - std::min(shared, prefix.size()));
  if (c.names.size() == 1) {
    c.result = CompletionResult::Exact;
    c.continueInside = key == '\t' && c.names.front().back() == '/';
  } else {
    c.result = c.added.empty() ? CompletionResult::Ambiguous : CompletionResult::Added;
  }
  return c;
}

void fill_file_completions(const FileCompletion& c, int key) {
  Buffer* list = buffer_find("*completions*", true);
  if (!list) return;
  list->flags = 0;
  buffer_empty_lines(list);
  // Assigned after the emptying, so no flag set by it survives.
  list->flags = BF_TEMPORARY;
  buffer_append_line(list, key == '\t' ? "Directories only ; hit <space> for all files" : "Files; <TAB> for directories only");
  buffer_append_line(list, "");
  int width = std::min(ed().fe().cols(), 128);
  std::string text = completion_columns(c.names, width, ed().display.tabWidth);
  for (size_t pos = 0; pos < text.size();) {
    size_t nl = text.find('\n', pos);
    buffer_append_line(list, std::string_view(text).substr(pos, nl - pos));
    pos = nl + 1;
  }
  list->dotLine = list->headerLine->next;
  list->dotOffset = 0;
}

}  // namespace quern
