// Starting outside programs from an argument list: never through a command
// line that a shell would read again. Plain POSIX, no editor state.
#pragma once
#include <sys/types.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace quern {

struct SpawnRequest {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH when it has no slash
  std::string directory;          // where it runs; empty: the editor's own
  int input = -1;                 // stdin; -1: /dev/null
  int output = -1;                // stdout and stderr; -1: /dev/null
  bool quietErrors = false;       // stderr to /dev/null even with an output
  bool detached = false;          // nobody waits for it: it is handed to init
  bool keepTerminal = false;      // an interactive program on the editor's terminal
};

// Starts the program. The pid (0 for a detached one) and `error` 0, or -1
// with the errno of what failed (fork, the directory, the program itself).
pid_t spawn_process(const SpawnRequest& request, int& error);

// The absolute path of the program `name` found in the directories of `path`
// (PATH by default; an executable regular file); empty when there is none.
// Empty and relative entries are passed over, so that the current directory
// is never searched.
std::string program_path(std::string_view name, const char* path = std::getenv("PATH"));

// Runs an interactive program (keepTerminal) in the foreground of the
// editor's terminal and waits until it ends; the terminal is the editor's
// again afterwards. 0, or the errno of what failed.
int run_interactive(const SpawnRequest& request);

// The words of a command line: blanks and tabs separate words; '...' keeps
// everything literally, "..." too except that a backslash there quotes " and
// \; outside quotes a backslash quotes the next character. No expansion of
// any kind. False when a quote is left open.
bool split_words(std::string_view text, std::vector<std::string>& words);

}  // namespace quern
