// Text pasted into the terminal or dropped on the window: inserted as text,
// never read as keys.
#pragma once
#include <string_view>

namespace quern {

// `fromUtf8`: the text came in UTF-8 (a UTF-8 terminal's paste) and is
// first put into the text's character set. While a prompt reads an answer,
// the paste's first line goes into the answer instead.
int paste_text(std::string_view text, bool fromUtf8 = false);

}  // namespace quern
