// The abbreviation table and the commands that add, expand, remove and list
// abbreviations.
#include "edit/abbrev.h"

#include <algorithm>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/buffer_text.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/line.h"
#include "dispatch/command_table.h"
#include "dispatch/keymap.h"
#include "dispatch/loop.h"
#include "display/display.h"
#include "display/window.h"
#include "edit/answer.h"
#include "edit/modes.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

constexpr std::string_view LIST_NAME = "*abbreviations*";
constexpr size_t LIST_FIELD = 20;

AbbrevState& ab() { return ed().abbrevs; }

// Where the word before the point starts on its line, as backward-word
// would find it without leaving the line; -1 when there is no word there.
int32_t word_start(const Line* lp, int32_t dot) {
  int32_t i = std::min(dot, lp->used);
  while (i > 0 && !is_word(lp->get(i - 1))) --i;
  if (i == 0) return -1;
  while (i > 0 && is_word(lp->get(i - 1))) --i;
  return i;
}

std::string text_of(const Line* lp, int32_t from, int32_t to) {
  return std::string(reinterpret_cast<const char*>(lp->text()) + from, static_cast<size_t>(to - from));
}

int ask_abbrev(std::string& answer) {
  int status = read_string_completing("Abbreviation char(s): ", answer, ABBREV_MAX + 2,
                                      COMPLETE_ABBREV | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
  if (status == PROMPT_ABORTED) return ABORT;
  return status == PROMPT_ANSWERED ? TRUE : FALSE;
}

// The expansion add-abbrev takes when not asked for one: the selection when
// it lies on one line, else the word before the point.
int expansion_from_text(std::string& out) {
  EditorWindow* wp = ed().text.curwp;
  Line* lp = wp->dotLine;
  if ((ed().display.selectWord & SELECT_KEYBOARD) && wp->markLine == lp && lp != ed().text.curbp->headerLine) {
    int32_t a = std::min(wp->dotOffset, wp->markOffset), b = std::max(wp->dotOffset, wp->markOffset);
    b = std::min(b, lp->used);
    if (a < b) {
      out = text_of(lp, a, std::min<int32_t>(b, a + static_cast<int32_t>(EXPANSION_MAX)));
      return TRUE;
    }
  }
  int32_t start = lp == ed().text.curbp->headerLine ? -1 : word_start(lp, wp->dotOffset);
  if (start < 0) {
    echo_message("No words before dot.");
    return FALSE;
  }
  int32_t end = std::min(wp->dotOffset, lp->used);
  out = text_of(lp, start, std::min<int32_t>(end, start + static_cast<int32_t>(EXPANSION_MAX)));
  return TRUE;
}

// The command the typed key runs in a fill mode of the buffer, so that a
// space after a word still wraps; null when there is none.
CommandFn fill_mode_command(const Buffer* bp, int key) {
  for (const char* name : {"fill", "modified-fill"}) {
    if (!buffer_has_mode(bp, name)) continue;
    Mode* mode = map_find(ed().dispatch.maps, name);
    CommandFn fn = mode ? map_lookup(mode->map, key) : nullptr;
    if (fn && fn != rescan) return fn;
  }
  return nullptr;
}

}  // namespace

bool abbrev_valid(std::string_view abbrev) {
  if (abbrev.empty() || abbrev.size() > ABBREV_MAX) return false;
  for (char ch : abbrev) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}

const std::string* abbrev_lookup(std::string_view abbrev) {
  for (const Abbrev& a : ab().table)
    if (a.abbrev == abbrev) return &a.expansion;
  return nullptr;
}

int abbrev_add(const std::string& abbrev, const std::string& expansion, int flags) {
  auto& table = ab().table;
  auto old = std::find_if(table.begin(), table.end(), [&](const Abbrev& a) { return a.abbrev == abbrev; });
  if (old != table.end()) {
    if (ask_question(flags, format_message("Abbreviation '%s' exists, overwrite", {abbrev}), false, false) != MB_YES) {
      echo_message("Quit.");
      return ABORT;
    }
    table.erase(old);
  }
  table.insert(table.begin(), Abbrev{abbrev, expansion});
  return TRUE;
}

int add_abbrev(int flags, int n) {
  if (flags & FF_EVAL) return ABORT;
  std::string expansion;
  bool asked = flags & FF_ARG;
  // The word or selection is taken before the prompt moves anything.
  if (!asked) {
    int status = expansion_from_text(expansion);
    if (status != TRUE) return status;
  }
  std::string abbrev;
  int status = ask_abbrev(abbrev);
  if (status != TRUE) return status;
  // One that could never be typed as a word could not be read back either.
  if (!abbrev_valid(abbrev)) {
    echo_message("Invalid abbreviation.");
    return FALSE;
  }
  if (asked) {
    status = answer_read("Replacement String: ", static_cast<int>(EXPANSION_MAX) + 1, expansion);
    if (status != TRUE) return status;
  }
  status = abbrev_add(abbrev, expansion, flags);
  if (status != TRUE) return status;
  echo_message("Added abbrev '%s' for '%s'", {abbrev, expansion});
  return TRUE;
}

int expand_abbrev(int flags, int n) {
  if (flags & FF_EVAL) return ABORT;
  Buffer* bp = ed().text.curbp;
  EditorWindow* wp = ed().text.curwp;
  Line* lp = wp->dotLine;
  int32_t start = lp == bp->headerLine ? -1 : word_start(lp, wp->dotOffset);
  if (start >= 0) {
    int32_t end = std::min(wp->dotOffset, lp->used);
    if (const std::string* expansion = abbrev_lookup(text_of(lp, start, end))) {
      int status = line_replace(end - start, *expansion, REPLACE_KEEP_CASE);
      if (status != TRUE || !ab().appendChar) return status;
    }
  }
  DispatchState& d = ed().dispatch;
  // Only a key of its own is a typed character; run by name (M-x) or
  // after a prefix there is nothing to insert.
  int key = d.keySeqCount == 1 ? d.keySeq[0] : 0;
  if (key <= 0 || key >= 0x100) return TRUE;
  if (CommandFn fn = fill_mode_command(bp, key)) return fn(flags, n);
  return self_insert_command(flags, n);
}

int kill_abbrevs(int flags, int n) {
  std::string abbrev;
  int status = ask_abbrev(abbrev);
  if (status != TRUE) return status;
  auto& table = ab().table;
  auto it = std::find_if(table.begin(), table.end(), [&](const Abbrev& a) { return a.abbrev == abbrev; });
  if (it == table.end()) {
    echo_message("No such abbreviation.");
    return FALSE;
  }
  table.erase(it);
  return TRUE;
}

int list_abbrevs(int flags, int n) {
  Buffer* bp = buffer_find(LIST_NAME, true);
  if (!bp) return FALSE;
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_READONLY));
  buffer_empty_lines(bp);
  bool ok = buffer_append_line(bp, " Abbreviation        Expanded Text") &&
            buffer_append_line(bp, " ============        =============");
  for (const Abbrev& a : ab().table) {
    if (!ok) break;
    // A name longer than its column keeps one blank before the expansion.
    std::string row = " " + a.abbrev;
    row.append(a.abbrev.size() <= LIST_FIELD ? LIST_FIELD - a.abbrev.size() : 1, ' ');
    ok = buffer_append_line(bp, row + a.expansion);
  }
  bp->flags = static_cast<uint8_t>((bp->flags & ~BF_CHANGED) | BF_READONLY);
  bp->stateFlags |= BF_INTERNAL;
  bp->dotLine = bp->headerLine->next;
  bp->dotOffset = 0;
  bool shown = false;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    wp->dotLine = wp->topLine = bp->headerLine->next;
    wp->dotOffset = 0;
    wp->markLine = nullptr;
    wp->flags |= WF_FORCE | WF_HARD | WF_MODE;
    shown = true;
  }
  if (!shown && buffer_show_elsewhere(bp) != TRUE) return FALSE;
  return ok ? TRUE : FALSE;
}

int edit_abbrevs(int flags, int n) { return cmd_not_available(flags, n); }

int toggle_abbrev_insert(int flags, int n) {
  return answer_enable("Appending expand-abbrev character is %sabled.", ab().appendChar);
}

}  // namespace quern
