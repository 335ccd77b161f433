// Printing on the system's printer through lp: the pages as plain text, a
// form feed between two pages, from a private file given to lp by argument
// list (never through a shell).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "frontend/print_job.h"

namespace quern {

// The text page lp's plain-text filter prints at its usual 10 characters per
// inch and 6 lines per inch, with room to spare on A4 and letter paper.
constexpr PageSize LP_TEXT_PAGE{60, 80};

// The pages as one text: rows end with a newline, pages after the first
// start with a form feed.
std::string pages_as_text(const std::vector<PrintPage>& pages);
// lp's arguments for printing `file` as the job `title`.
std::vector<std::string> lp_arguments(std::string_view title, const std::string& file);
// Lays the job out on text pages and has lp print them; Error when there is
// no lp or it refused the job.
PrintResult print_with_lp(const PrintJob& job);

}  // namespace quern
