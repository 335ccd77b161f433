#include "frontend/paste.h"

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"

namespace quern {

int paste_text(std::string_view text) {
  TextState& t = ed().text;
  if (!buffer_may_change(t.curbp)) return FALSE;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view piece = text.substr(0, nl);
    if (line_insert_text(piece) != TRUE) return FALSE;
    if (nl == std::string_view::npos) break;
    if (line_newline() != TRUE) return FALSE;
    text.remove_prefix(nl + 1);
  }
  ed().dispatch.thisFlags |= CF_CHANGE;
  return TRUE;
}

}  // namespace quern
