// Printing a buffer, the region or a file through the front end's printer.
#pragma once
#include "core/text.h"

namespace quern {

// Prints the lines `first` to `last` of `bp` (whole lines) with the print
// options of the settings; without the printer dialog when `defaultPrinter`.
int print_lines(Buffer* bp, Line* first, Line* last, bool defaultPrinter);

int print_buffer(int flags, int n);
int print_region(int flags, int n);
int print_file(int flags, int n);
int print_file_exit(int flags, int n);

}  // namespace quern
