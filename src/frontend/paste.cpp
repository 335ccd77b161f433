// Pasted text goes in as it is, as one change that one undo takes back.
#include "frontend/paste.h"

#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "dispatch/command_table.h"
#include "dispatch/macro.h"
#include "display/charset.h"
#include "edit/insdel.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {

int paste_text(std::string_view text, bool fromUtf8) {
  // A prompt that is reading an answer takes the paste, not the buffer
  // behind it.
  if (ed().dispatch.promptActive) {
    prompt_paste(text, fromUtf8);
    return TRUE;
  }
  TextState& t = ed().text;
  if (!buffer_may_change(t.curbp)) return FALSE;
  std::string converted;
  if (fromUtf8) {
    // A UTF-8 terminal pastes UTF-8; Latin-1 text gets each character as its
    // byte, and a paste it cannot hold goes nowhere rather than in wrongly.
    char32_t bad = 0;
    if (!text_from_utf8(text, converted, bad)) {
      echo_message("%s is not a Latin-1 character.", {code_point_name(bad)});
      return FALSE;
    }
    text = converted;
  }
  // A macro being defined gets the paste as one step: the text inserted.
  auto& entries = ed().macro.current.entries;
  const size_t before = entries.size();
  macro_record_command(command_by_name("insert-chars"));
  if (entries.size() > before) macro_record_insert(text, 1, false, false);
  ed().dispatch.thisFlags |= CF_CHANGE;
  return insert_string(text, 1);
}

}  // namespace quern
