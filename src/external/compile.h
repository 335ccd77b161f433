// compile (make) and the walk over the error references of the job's log.
#pragma once
#include <string>
#include <string_view>

namespace quern {

// What one log line names.
struct ErrorReference {
  enum Kind { None, Message, File } kind = None;  // None: not a reference, step on
  std::string file;   // with File
  std::string line;   // the line number's text; may be empty
};

// Reads a log line the way next-error does: "main.c(120): ...",
// "main.c:120: ...", "Error main.c 120: ..." and "Warning ..." name a file and
// a line; a name followed by something else is a message to stop at.
ErrorReference parse_error_line(std::string_view text);

int compile(int flags, int n);
int compile_auto_save(int flags, int n);
int next_error(int flags, int n);
int previous_error(int flags, int n);

}  // namespace quern
