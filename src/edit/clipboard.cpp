// The desktop clipboard. The user's kill ring is set aside while a transfer
// runs: the region goes into the lent kill buffer and from there to the
// front end, and pasted text comes into it and is yanked from it.
#include "edit/clipboard.h"

#include <algorithm>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/kill.h"
#include "display/charset.h"
#include "display/utf8.h"
#include "edit/region.h"
#include "edit/yank.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"

namespace quern {
namespace {

constexpr size_t PROMPT_PASTE_MAX = 128;

// The kill buffer lent to the clipboard for one command, given back
// whatever way the command ends.
class KillLoan {
 public:
  KillLoan() : ok_(kill_borrow()) {}
  ~KillLoan() {
    if (ok_) kill_restore();
  }
  KillLoan(const KillLoan&) = delete;
  KillLoan& operator=(const KillLoan&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

void box(std::string_view format, std::initializer_list<MsgArg> args) {
  message_box(format_message(format, args), false);
}

// The region's text in the lent kill buffer; FALSE with the box told.
int region_into_loan(const char* mode) {
  kill_start();
  if (copy_region_as_kill(FF_RAND, 1) != TRUE) {
    box("Can't %s region; clipboard not updated: %d.", {mode, -1});
    return FALSE;
  }
  if (kill_length() == 0) {
    box("Region is empty; nothing to %s to clipboard: %d.", {mode, -1});
    return FALSE;
  }
  return TRUE;
}

int region_to_clipboard(bool cut) {
  const char* mode = cut ? "delete" : "copy";
  KillLoan loan;
  if (!loan.ok()) return FALSE;
  // A cut that could not take the text out must not have put it on the
  // clipboard either.
  if (cut && !buffer_may_change(ed().text.curbp)) {
    box("Can't %s region; clipboard not updated: %d.", {mode, -1});
    return FALSE;
  }
  if (region_into_loan(mode) != TRUE) return FALSE;
  const int64_t length = kill_length();
  const int64_t lines = kill_newline_count();
  // The text is on the clipboard before a cut deletes it, so that a
  // clipboard that refuses it loses nothing.
  if (!ed().fe().clipboard_set(clipboard_from_kill(kill_text()))) {
    echo_message("Error setting %s text to clipboard: %d", {"CF_TEXT", -1});
    box("Error setting %s text to clipboard: %d", {"CF_TEXT", -1});
    return FALSE;
  }
  DispatchState& d = ed().dispatch;
  // The text is in the lent kill buffer already: the cut only deletes.
  if (cut) {
    if (delete_region(false) != TRUE) {
      box("Can't %s region; clipboard not updated: %d.", {mode, -1});
      return FALSE;
    }
  }
  // The user's own kill was not touched: the next kill starts a new one.
  d.thisFlags &= ~CF_KILL;
  if (lines < 2)
    echo_message("%ld %s copied to Window's Clipboard.", {static_cast<long long>(length + 2 * lines + 1), "bytes"});
  else
    echo_message("%ld %s copied to Window's Clipboard.", {static_cast<long long>(lines), "lines"});
  return TRUE;
}

// The clipboard's text in the kill buffer (lent); FALSE with the failure told.
int clipboard_into_loan() {
  std::string text;
  if (!ed().fe().clipboard_get(text)) {
    echo_message("No text on clipboard: %d.", {-1});
    return FALSE;
  }
  std::string bytes;
  if (!kill_from_clipboard(text, bytes)) return FALSE;
  kill_start();
  if (kill_append(bytes) != TRUE) {
    box("Too much data to paste; data size exceeds internal int size.", {});
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::string clipboard_from_kill(std::string_view kill) {
  std::string out;
  out.reserve(kill.size());
  for (size_t i = 0; i < kill.size(); ++i)
    if (kill[i] != '\r' || i + 1 >= kill.size() || kill[i + 1] != '\n') out += kill[i];
  return text_to_utf8(out);
}

bool kill_from_clipboard(std::string_view text, std::string& out) {
  std::string plain;
  plain.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(plain), [](char c) { return c != '\r'; });
  char32_t bad = 0;
  if (!text_from_utf8(plain, out, bad)) {
    echo_message("%s is not a Latin-1 character.", {code_point_name(bad)});
    return false;
  }
  return true;
}

std::string clipboard_prompt_line(std::string_view text) {
  text = text.substr(0, std::min(text.size(), PROMPT_PASTE_MAX));
  const size_t start = std::min(text.find_first_not_of(" \t"), text.size());
  text.remove_prefix(start);
  text = text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
  const size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

int clipboard_text_for_prompt(std::string& out) {
  out.clear();
  std::string text;
  if (!ed().fe().clipboard_get(text)) {
    echo_message("No text on clipboard: %d.", {-1});
    return FALSE;
  }
  return prompt_line_from_utf8(text, out);
}

int prompt_line_from_utf8(std::string_view text, std::string& out) {
  out.clear();
  // Only the first line, as far as a prompt could take it, is converted.
  std::string_view first(text);
  first = first.substr(0, std::min({first.size(), first.find_first_of("\r\n"), PROMPT_PASTE_MAX * 4}));
  std::string bytes;
  char32_t bad = 0;
  if (!text_from_utf8(first, bytes, bad)) {
    echo_message("%s is not a Latin-1 character.", {code_point_name(bad)});
    return FALSE;
  }
  out = clipboard_prompt_line(bytes);
  // A character cut at the limit goes whole.
  if (ed().display.utf8) {
    size_t lead = out.size();
    while (lead > 0 && out.size() - lead < 3 && utf8_continuation(static_cast<uint8_t>(out[lead - 1]))) --lead;
    char32_t cp;
    if (lead > 0 && static_cast<uint8_t>(out[lead - 1]) >= 0xC0 && utf8_decode(out, lead - 1, cp) == 0)
      out.resize(lead - 1);
  }
  return TRUE;
}

int copy_region_to_clipboard(int flags, int n) { return region_to_clipboard(false); }

int kill_region_to_clipboard(int flags, int n) { return region_to_clipboard(true); }

int yank_from_clipboard(int flags, int n) {
  int status = FALSE;
  {
    KillLoan loan;
    if (!loan.ok()) return FALSE;
    if (clipboard_into_loan() == TRUE) status = yank(flags, 1);
  }
  // yank-pop would rotate the user's ring, which this text never was in.
  ed().dispatch.thisFlags &= ~CF_YANK;
  return status;
}

int set_windows_clipboard_active(int flags, int n) {
  return ask_enable("Auto copy/cut to clipboard is %sabled.", ed().edit.clipboardActive);
}

}  // namespace quern
