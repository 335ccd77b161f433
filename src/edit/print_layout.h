// Printed pages of text: the page header, line numbers, margins, tabs, form
// feeds and cut lines, in text cells. Plain code: every front end prints the
// rows it gives.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/print_job.h"

namespace quern {

// The print options, as the settings keep them (p1..p5).
struct PrintOptions {
  int header = 1;        // 0 none, 1 file name, 2 buffer name
  int layout = 0;        // 0..4: where the name and the page number go
  bool lineNumbers = false;
  bool displayFont = false;
  int margins = 0;       // 1..19 is used; anything else means 2
};
PrintOptions print_options_from(const std::array<int, 5>& stored);

// The margin in use: lines at the top, characters at the left.
int print_margin(int setting);

// The texts of the header kinds and layouts, in setting order.
extern const std::array<std::string_view, 3> kPrintHeaderNames;
extern const std::array<std::string_view, 5> kPrintLayoutNames;

enum class LayoutStatus {
  Ok,
  HeaderTooLong,  // the name or the page number is wider than the header line
  PageTooSmall,   // no text line fits between the margins
};

struct PrintText {
  std::string_view header;             // the name in the header
  std::span<const std::string_view> lines;
  bool utf8 = true;                    // the text's bytes are UTF-8, else Latin-1
  int tabWidth = 8;
};

// Lays `text` out on pages of `size`. At least one page comes out, also for
// no lines. Rows after the last printed one are left off.
LayoutStatus print_layout(const PrintOptions& options, PageSize size, const PrintText& text,
                          std::vector<PrintPage>& pages);

}  // namespace quern
