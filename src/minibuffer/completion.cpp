// Completing command and buffer names, and the "*completions*" list.
#include "minibuffer/completion.h"

#include <algorithm>
#include <cstring>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/line.h"
#include "dispatch/command_table.h"
#include "display/window.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// A name shorter than the prefix does not match, since substr stops at its end; an empty prefix
// matches every name.
bool begins_with(std::string_view name, std::string_view prefix) {
  return name.substr(0, prefix.size()) == prefix;
}

size_t shared_length(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// Completion by Space goes one word at a time: up to and with the next
// character that is not part of a word (a hyphen in command names).
std::string one_word(std::string ext, bool hyphenOnly) {
  // The separator itself is kept, so "ward-char" gives "ward-" and the next Space goes on from
  // there. Text without a separator is returned whole.
  for (size_t i = 0; i < ext.size(); ++i) {
    auto c = static_cast<unsigned char>(ext[i]);
    if (hyphenOnly ? c == '-' : !is_word(c)) return ext.substr(0, i + 1);
  }
  return ext;
}

// The completion window may have been deleted since it was shown.
EditorWindow* live_completion_window() {
  // A reference, so clearing it below also clears the prompt's own pointer. The old pointer is
  // only compared with the windows in the list and is not followed until found there, because its
  // window may be gone.
  EditorWindow*& shown = ed().prompt.completionWindow;
  bool alive = false;
  for (EditorWindow* wp = ed().text.wheadp; wp && !alive; wp = wp->next) alive = wp == shown;
  if (!alive) shown = nullptr;
  return shown;
}

}  // namespace

Completion complete_command(std::string_view answer, int key) {
  const CommandEntry* table = command_table();
  const CommandEntry* end = table + COMMAND_COUNT;
  // The binary search needs the table sorted by name in byte order. The names that begin with the
  // answer then stand together, starting at lo.
  const CommandEntry* lo = std::lower_bound(table, end, answer,
                                            [](const CommandEntry& e, std::string_view a) { return e.name < a; });
  const CommandEntry* hi = lo;
  while (hi != end && begins_with(hi->name, answer)) ++hi;
  if (lo == hi) return {CompletionResult::NoMatch, {}};
  // Enter accepts a complete name even when longer names begin with it; without this line such an
  // answer would end as Ambiguous below.
  if (key == '\r' && lo->name == answer) return {CompletionResult::Exact, {}};
  std::string_view first = lo->name;
  std::string_view last = (hi - 1)->name;
  // In sorted order, what the first and last match share is shared by all those between. For "for"
  // with matches from "forward-char" to "forward-word", 8 characters are shared, and the 5 after
  // the answer, "ward-", are added. Both names begin with the answer, so the subtraction cannot
  // wrap.
  std::string ext(first.substr(answer.size(), shared_length(first, last) - answer.size()));
  if (key == ' ') ext = one_word(ext, true);
  bool several = hi - lo > 1;
  if (ext.empty()) return {several ? CompletionResult::Ambiguous : CompletionResult::Exact, {}};
  return {CompletionResult::Added, ext};
}

// Buffers are taken in list order, not sorted, so every match is visited and the shared length
// shrinks as the loop goes.
Completion complete_buffer(std::string_view answer, int key) {
  std::string_view firstMatch;
  size_t shared = 0;
  int matches = 0;
  bool exact = false;
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) {
    if ((bp->flags & BF_TEMPORARY) || !begins_with(bp->name, answer)) continue;
    if (bp->name == answer) exact = true;
    if (matches++ == 0) {
      firstMatch = bp->name;
      shared = firstMatch.size();
    } else {
      // Comparing with the first match alone is enough: "main.c" and "main.h" share 5 characters,
      // and "map" then lowers that to 2.
      shared = std::min(shared, shared_length(firstMatch, bp->name));
    }
  }
  if (matches == 0) return {CompletionResult::NoMatch, {}};
  std::string ext(firstMatch.substr(answer.size(), shared - answer.size()));
  if (key == ' ') ext = one_word(ext, false);
  // An exact name among several matches leaves nothing in common to add, so Space would otherwise
  // never get from "main" to "main.c". One character of the first longer name in the list is
  // added, here ".".
  if (ext.empty() && exact && matches > 1 && key == ' ') {
    // Step past the exact name towards the longer ones.
    for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next)
      if (!(bp->flags & BF_TEMPORARY) && bp->name.size() > answer.size() && begins_with(bp->name, answer)) {
        ext = bp->name.substr(answer.size(), 1);
        break;
      }
  }
  if (!ext.empty()) return {CompletionResult::Added, ext};
  // An exact name wins here for any key, even when longer names exist; complete_command asks for
  // Enter in that case.
  if (exact) return {CompletionResult::Exact, {}};
  return {CompletionResult::Ambiguous, {}};
}

Completion complete_abbrev(std::string_view answer) {
  const std::string* only = nullptr;
  int matches = 0;
  for (const Abbrev& a : ed().abbrevs.table)
    if (begins_with(a.abbrev, answer) && matches++ == 0) only = &a.abbrev;
  if (matches == 0) return {CompletionResult::NoMatch, {}};
  if (matches > 1) return {CompletionResult::Ambiguous, {}};
  // The candidate begins with the answer, so equal sizes mean equal text.
  if (only->size() == answer.size()) return {CompletionResult::Exact, {}};
  return {CompletionResult::Added, only->substr(answer.size())};
}

std::string completion_columns(const std::vector<std::string>& names, int width, int tabWidth) {
  std::string out;
  std::string line;
  // Columns are two tab stops wide; the lower bound of 1 keeps the modulo below from dividing by
  // zero.
  size_t step = static_cast<size_t>(std::max(2 * tabWidth, 1));
  for (const std::string& name : names) {
    // A name that would reach the width starts a new line. A name too long for any line still gets
    // one of its own, uncut.
    if (!line.empty() && line.size() + name.size() >= static_cast<size_t>(width)) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
      line.clear();
    }
    line += name;
    // A name that ends exactly on a column edge gets a whole further column of padding, so
    // neighbours never touch: with a step of 8, a line of 16 characters grows to 24.
    line.append(step - line.size() % step, ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) out += line + "\n";
  return out;
}

void show_completions(std::string_view prefix, int flags) {
  std::vector<std::string> names;
  if (flags & COMPLETE_COMMAND) {
    for (int i = 0; i < COMMAND_COUNT; ++i) {
      std::string_view name = command_table()[i].name;
      // Commands whose names start with '%' are left out of the list, though complete_command
      // still matches them.
      if (begins_with(name, prefix) && name[0] != '%') names.emplace_back(name);
    }
  } else if (flags & COMPLETE_BUFFER) {
    for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next)
      if (!(bp->flags & BF_TEMPORARY) && bp->name != "*completions*" && begins_with(bp->name, prefix))
        names.push_back(bp->name);
  } else if (flags & COMPLETE_ABBREV) {
    for (const Abbrev& a : ed().abbrevs.table)
      if (begins_with(a.abbrev, prefix)) names.push_back(a.abbrev);
    std::sort(names.begin(), names.end());
  }
  Buffer* list = buffer_find("*completions*", true);
  if (!list) return;
  list->flags = 0;
  buffer_empty_lines(list);
  // The flag keeps this buffer out of the candidates of complete_buffer.
  list->flags = BF_TEMPORARY;
  buffer_append_line(list, "Possible completions.\t  <C-P>, <C-N> TO SCROLL THIS BUFFER.");
  buffer_append_line(list, "");
  int width = std::min(ed().fe().cols(), 128);
  std::string text = completion_columns(names, width, ed().display.tabWidth);
  size_t pos = 0;
  while (pos < text.size()) {
    // A newline is always found, because completion_columns ends each line with one; otherwise nl
    // + 1 would wrap to 0 and the loop would start over.
    size_t nl = text.find('\n', pos);
    buffer_append_line(list, std::string_view(text).substr(pos, nl - pos));
    pos = nl + 1;
  }
  list->dotLine = list->headerLine->next;
  list->dotOffset = 0;
  show_completion_list();
}

void show_completion_list() {
  Buffer* list = buffer_find("*completions*", false);
  if (!list) return;
  EditorWindow* shown = live_completion_window();
  // The window is reused only while it still exists and still shows this buffer; otherwise a new
  // one is popped up and remembered for scrolling.
  if (!shown || shown->buffer != list) shown = ed().prompt.completionWindow = popup_buffer(list, true, true);
  if (shown) {
    shown->modeLineTitle = " <C-P>, <C-N> TO SCROLL THIS BUFFER.";
    shown->hasModeLineTitle = true;
    shown->topLine = list->headerLine->next;
    shown->flags |= WF_HARD | WF_MODE;
  }
}

bool completion_list_shown() { return live_completion_window() != nullptr; }

EditorWindow* completion_window() { return live_completion_window(); }

bool scroll_completions(int direction) {
  EditorWindow* wp = live_completion_window();
  if (!wp) return false;
  Line* header = wp->buffer->headerLine;
  Line* next = direction > 0 ? wp->topLine->next : wp->topLine->prev;
  // The header line sits both before the first line and after the last, so meeting it means an end
  // of the list: the top line stays, and the result is still true.
  if (next != header) wp->topLine = next;
  // The dot goes along, or redisplay would scroll the list back to it.
  wp->dotLine = wp->topLine;
  wp->dotOffset = 0;
  wp->flags |= WF_HARD;
  return true;
}

}  // namespace quern
