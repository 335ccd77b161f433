// The print commands: the lines to print, the document name, and the
// messages; the front end finds the page size and puts the pages on paper.
#include "edit/print.h"

#include <string_view>
#include <vector>

#include "core/editor.h"
#include "edit/print_layout.h"
#include "files/filewrite.h"
#include "files/visit.h"
#include "minibuffer/echo.h"
#include "startup/quit.h"

namespace quern {
namespace {

// Kinds other than 1 and 2 give an empty name. The result serves as job title, page header and the
// name in the error message.
std::string document_name(const Buffer* bp, int headerKind) {
  if (headerKind == 1) return bp->fileName.empty() ? "(No File Name)" : bp->fileName;
  if (headerKind == 2) return bp->name;
  return {};
}

}  // namespace

int print_lines(Buffer* bp, Line* first, Line* last, bool defaultPrinter) {
  const PrintOptions options = print_options_from(ed().window.print);
  PrintJob job;
  job.title = document_name(bp, options.header);
  job.defaultPrinter = defaultPrinter;
  job.displayFont = options.displayFont;

  // The views point straight into the buffer's lines without copying, so the text must not change
  // until print() has returned.
  std::vector<std::string_view> lines;
  // In an empty buffer `first` is the header, which has no text to print, and the list stays
  // empty.
  if (first != bp->headerLine) {
    for (Line* lp = first;; lp = lp->next) {
      lines.emplace_back(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used));
      // Tested after the line is added, so `last` is included; the header test ends the walk at
      // the end of the buffer.
      if (lp == last || lp->next == bp->headerLine) break;
    }
  }
  PrintText text;
  text.header = job.title;
  text.lines = lines;
  text.utf8 = ed().display.utf8;
  text.tabWidth = ed().display.tabWidth;
  // The front end calls this with the page size it found. The lambda refers to locals of this
  // function, so it must not be kept after print() returns.
  job.layout = [&](PageSize size, std::vector<PrintPage>& pages) {
    if (print_layout(options, size, text, pages) == LayoutStatus::Ok) return true;
    message_box("Internal error - unable to print!", false);
    return false;
  };

  switch (ed().fe().print(job)) {
    case PrintResult::Printed:
      return TRUE;
    case PrintResult::Error:
      message_box(format_message("Can't print '%s'; Windows print driver returned an error.", {job.title}), false);
      return FALSE;
    // A cancelled or stopped job returns FALSE without a message, as opposed to a driver error.
    case PrintResult::Cancelled:
    case PrintResult::Stopped:
      break;
  }
  return FALSE;
}

int print_buffer(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  return print_lines(bp, bp->headerLine->next, bp->headerLine->prev, false);
}

int print_region(int flags, int n) {
  TextRange range;
  if (!current_region(range)) return FALSE;
  // Only the lines of the region are passed on, so its first and last lines are printed whole even
  // if it starts or ends inside them.
  return print_lines(ed().text.curbp, range.first, range.last, false);
}

int print_file(int flags, int n) {
  // Visiting the file comes first, because the buffer printed is the one current afterwards.
  const int status = find_file(flags, n);
  if (status != TRUE) return status;
  Buffer* bp = ed().text.curbp;
  return print_lines(bp, bp->headerLine->next, bp->headerLine->prev, true);
}

int print_file_exit(int flags, int n) {
  const int status = print_file(flags, n);
  // A print that failed or was cancelled returns here, so the editor stays open.
  if (status != TRUE) return status;
  return save_buffers_kill_velm(0, 1);
}

}  // namespace quern
