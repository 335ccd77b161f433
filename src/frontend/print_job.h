// What the core hands a front end to print: the document's name and a way to
// lay its text out once the front end knows how big a page is.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace quern {

// A page measured in text cells of the font it is printed in.
struct PageSize {
  int rows = 0;
  int cols = 0;
};

// The rows of one page from the top, UTF-8, each at most the page's columns
// wide; an empty row prints nothing.
using PrintPage = std::vector<std::string>;

struct PrintJob {
  std::string title;            // the document name (may be empty)
  bool defaultPrinter = false;  // print at once, without asking which printer
  bool displayFont = false;     // print in the editor's own font
  // Lays the text out for pages of `size`; false when it cannot be done
  // (the reason was shown already).
  std::function<bool(PageSize size, std::vector<PrintPage>& pages)> layout;
};

enum class PrintResult {
  Printed,
  Cancelled,  // the user closed the printer dialog
  Error,      // no printer, or the printer refused the job
  Stopped,    // ended on a fault that was reported already
};

}  // namespace quern
