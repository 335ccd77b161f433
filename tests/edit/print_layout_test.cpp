// Printed pages: header, line numbers, margins, tabs, form feeds and cuts.
#include <gtest/gtest.h>

#include "edit/print_layout.h"

namespace quern {
namespace {

// Compares whole printed pages, row for row, with the pages that a table of texts and settings
// should give. Each case passes through lay_out, which turns the raw option numbers into print
// options, wraps the lines as views and calls the layout; the tests then look at the status first
// and at the pages after it. Expected pages stop at their last used row, so the free rows at the
// bottom are not listed. Cases are filled by position, so a new member belongs at the end with a
// default, like the last two, or existing rows change meaning.
struct LayoutCase {
  const char* what;
  std::array<int, 5> options;  // header, layout, numbers, font, margins
  PageSize page;
  std::string header;
  std::vector<std::string> lines;
  std::vector<PrintPage> pages;
  bool utf8 = true;
  int tabWidth = 8;
};

std::string sp(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The views only point into c.lines, so the case has to stay alive and unchanged until the layout
// returns. The status goes back to the caller, because one test expects Ok and another expects
// refusals.
LayoutStatus lay_out(const LayoutCase& c, std::vector<PrintPage>& pages) {
  std::vector<std::string_view> views(c.lines.begin(), c.lines.end());
  PrintText text;
  text.header = c.header;
  text.lines = views;
  text.utf8 = c.utf8;
  text.tabWidth = c.tabWidth;
  return print_layout(print_options_from(c.options), c.page, text, pages);
}

TEST(PrintLayout, PagesTable) {
  // Longer than the 256 characters a line may print. Its case uses a page 400 columns wide, so the
  // page's edge cannot be what cuts it.
  const std::string x300(300, 'x');
  // Margin 19 counts both ways: nineteen empty rows above the text, then nineteen blanks before
  // the "a".
  PrintPage margin19(19);
  margin19.push_back(sp(19) + "a");
  // Page sizes are rows, then columns. In the full-page case, 9 rows with margin 1 put the header
  // on row 1 and text on rows 3 to 6, so the fifth line opens page 2 while its number runs on.
  // With 5 columns and margin 1, four cells remain: "a日" takes three and a second wide character
  // would need two more, so it is dropped whole. Name lengths sit at the limits: 28 columns less
  // the blank and the number leave 26 for a name in layout 0.
  const LayoutCase cases[] = {
      {"body from the margin row, indented by the margin", {0, 0, 0, 0, 1}, {12, 30}, "", {"one", "two"},
       {{"", " one", " two"}}},
      {"a header on the margin row, text two rows below", {1, 0, 0, 0, 2}, {14, 30}, "f.txt", {"one"},
       {{"", "", "  f.txt 1", "", "  one"}}},
      {"margin 0 means 2", {0, 0, 0, 0, 0}, {14, 30}, "", {"a"}, {{"", "", "  a"}}},
      {"margin 25 means 2", {0, 0, 0, 0, 25}, {14, 30}, "", {"a"}, {{"", "", "  a"}}},
      {"margin 19 is used", {0, 0, 0, 0, 19}, {60, 40}, "", {"a"}, {margin19}},
      {"line numbers: left-justified in five", {0, 0, 1, 0, 2}, {14, 30}, "", {"one", "", "three"},
       {{"", "", "  1    one", "  2", "  3    three"}}},
      {"a tab after the number goes to column 8", {0, 0, 1, 0, 2}, {14, 30}, "", {"\tx"}, {{"", "", "  1       x"}}},
      {"tabs count from the printed text's start", {0, 0, 0, 0, 1}, {12, 30}, "", {"a\tb", "abcd\tc"},
       {{"", " a   b", " abcd    c"}}, true, 4},
      {"a form feed ends the line and the page", {0, 0, 0, 0, 1}, {12, 30}, "", {"ab\fcd", "ef"},
       {{"", " ab"}, {"", " ef"}}},
      {"a form feed on the last line gives no empty page", {0, 0, 0, 0, 1}, {12, 30}, "", {"ab\f"}, {{"", " ab"}}},
      {"a full page goes on to the next, numbers run on", {1, 0, 1, 0, 1}, {9, 30}, "n", {"a", "b", "c", "d", "e"},
       {{"", "  n 1", "", " 1    a", " 2    b", " 3    c", " 4    d"}, {"", "  n 2", "", " 5    e"}}},
      {"controls other than tab and form feed are dropped", {0, 0, 0, 0, 1}, {12, 30}, "", {"a\x01" "b\rc\x7f"},
       {{"", " abc"}}},
      {"a line is cut at the page's edge", {0, 0, 0, 0, 2}, {14, 12}, "", {"abcdefghijklmn"},
       {{"", "", "  abcdefghij"}}},
      {"at most 256 characters of a line", {0, 0, 0, 0, 2}, {14, 400}, "", {x300}, {{"", "", "  " + x300.substr(0, 256)}}},
      {"a wide character that does not fit is left off", {0, 0, 0, 0, 1}, {12, 5}, "", {"a日日", "é\xff"},
       {{"", " a日", " é?"}}},
      {"Latin-1 text prints as its characters", {0, 0, 0, 0, 1}, {12, 30}, "", {"caf\xe9\x85"},
       {{"", " café?"}}, false},
      {"no lines: one page with its header", {2, 0, 0, 0, 1}, {12, 30}, "*scratch*", {}, {{"", "  *scratch* 1"}}},
      {"layout 1: the middle", {1, 1, 0, 0, 2}, {14, 30}, "f", {}, {{"", "", "  " + sp(12) + "f 1"}}},
      {"layout 2: the right end", {1, 2, 0, 0, 2}, {14, 30}, "f", {}, {{"", "", "  " + sp(22) + "f 1"}}},
      {"layout 3: name left, number right", {1, 3, 0, 0, 2}, {14, 30}, "f", {}, {{"", "", "  f" + sp(23) + "1"}}},
      {"layout 4: number left, name right", {1, 4, 0, 0, 2}, {14, 30}, "f", {}, {{"", "", "  1" + sp(23) + "f"}}},
      {"layout 0: a name that leaves no room keeps the number", {1, 0, 0, 0, 2}, {14, 30},
       std::string(27, 'n'), {}, {{"", "", "  " + std::string(26, 'n') + " 1"}}},
      {"layout 1: a long name", {1, 1, 0, 0, 2}, {14, 30}, std::string(20, 'n'), {},
       {{"", "", "  " + sp(3) + std::string(20, 'n') + " 1"}}},
      {"layout 4: the name never covers the number", {1, 4, 0, 0, 2}, {14, 30}, std::string(28, 'n'), {},
       {{"", "", "  1 " + std::string(26, 'n')}}},
      {"layout 3: a blank keeps the name off the number", {1, 3, 0, 0, 2}, {14, 30}, std::string(28, 'n'), {},
       {{"", "", "  " + std::string(23, 'n') + " 1"}}},
      {"margin 1, layout 0: a long name keeps the number", {1, 0, 0, 0, 1}, {12, 30}, std::string(28, 'n'), {},
       {{"", "  " + std::string(26, 'n') + " 1"}}},
      {"margin 1, layout 1: a long name keeps the number", {1, 1, 0, 0, 1}, {12, 30}, std::string(28, 'n'), {},
       {{"", "  " + std::string(26, 'n') + " 1"}}},
      {"margin 1, layout 2: a long name keeps the number", {1, 2, 0, 0, 1}, {12, 30}, std::string(28, 'n'), {},
       {{"", "  " + std::string(26, 'n') + " 1"}}},
      {"a name's controls print as '?'", {1, 0, 0, 0, 2}, {14, 30}, "a\tb", {}, {{"", "", "  a?b 1"}}},
  };
  for (const LayoutCase& c : cases) {
    std::vector<PrintPage> pages;
    // A wrong status ends the test here, since the pages mean little without Ok. The comparison
    // after it only records a failure, so the remaining rows still run.
    ASSERT_EQ(lay_out(c, pages), LayoutStatus::Ok) << c.what;
    EXPECT_EQ(pages, c.pages) << c.what;
  }
}

TEST(PrintLayout, RefusesWhatCannotBePrinted) {
  // The 29-character name is one more than the 28 columns beside margin 2, where the table above
  // still accepts 28. The last case has 30 rows to spare, so only its width, 5 columns all taken
  // by the margin, can refuse it.
  const LayoutCase cases[] = {
      {"a name wider than the header line", {1, 0, 0, 0, 2}, {14, 30}, std::string(29, 'n'), {"a"}, {}},
      {"no text row between the margins", {0, 0, 0, 0, 2}, {6, 30}, "", {"a"}, {}},
      {"no text row below the header", {1, 0, 0, 0, 2}, {8, 30}, "f", {"a"}, {}},
      {"no column right of the margin", {0, 0, 0, 0, 5}, {30, 5}, "", {"a"}, {}},
  };
  // Matched to the cases by index: a row added or moved there needs the same change here.
  const LayoutStatus expected[] = {LayoutStatus::HeaderTooLong, LayoutStatus::PageTooSmall,
                                   LayoutStatus::PageTooSmall, LayoutStatus::PageTooSmall};
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<PrintPage> pages;
    EXPECT_EQ(lay_out(cases[i], pages), expected[i]) << cases[i].what;
  }
}

// Header 7 comes down to 2 and layout -3 up to 0, while the two switches count any nonzero number,
// such as 5, as on.
TEST(PrintLayout, StoredOptionsAreClampedAndMarginsChosen) {
  const PrintOptions o = print_options_from({7, -3, 5, 0, 9});
  EXPECT_EQ(o.header, 2);
  EXPECT_EQ(o.layout, 0);
  EXPECT_TRUE(o.lineNumbers);
  EXPECT_FALSE(o.displayFont);
  // Both ends of the usable range, 1 and 19, are kept; 0, 20 and a negative setting fall back to
  // 2. Only the first element names std::pair, and the others take the type deduced from it.
  for (auto [setting, used] : {std::pair{0, 2}, {1, 1}, {19, 19}, {20, 2}, {-4, 2}}) EXPECT_EQ(print_margin(setting), used);
}

}  // namespace
}  // namespace quern
