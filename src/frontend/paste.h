// Text pasted into the terminal or dropped on the window: inserted as text,
// never read as keys.
#pragma once
#include <string_view>

namespace quern {

int paste_text(std::string_view text);

}  // namespace quern
