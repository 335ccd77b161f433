// The journal: a list in the home directory of the files whose buffers have
// incremental copies, read back after a crash.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quern {

// "quern.inc" in the home directory; empty when no home is known.
std::string journal_path();
// Journal kept in this run: not after "-nolog" or a no to keeping on logging.
bool journal_on();
// Turns the journal off for the rest of the run (the mode line says "nolog").
void journal_turn_off();

// One journal line for a path: a blank, the path and a blank. A backslash,
// a newline and a carriage return in the path are written as "\\", "\n" and
// "\r", so that every path takes exactly one line.
std::string journal_line(std::string_view path);
// The path of a journal line, or nothing when the line is not one.
std::optional<std::string> journal_line_path(std::string_view line);

// Rewrites the journal from the buffers that have incremental copies, or
// deletes it when none has. A journal this run did not write (a crashed run's,
// or another copy's) is first taken over through %-crash-dolog.
void write_journal();
// Deletes the journal when this run owns it.
void delete_journal();

}  // namespace quern
