// What the command line asked for, worked through in the first passes of the
// command loop.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quern {

struct StartupCommand {
  bool runLast = false;
  std::string text;
};

// The programs the editor runs, taken from the environment when first
// needed; set-env changes them for this run only.
struct EditorVariables {
  bool loaded = false;
  std::string make;   // QNMAKE
  std::string shell;  // QNSHELL
  std::string exec;   // QNEXEC
  std::string log;    // QNLOG
};

struct StartupState {
  std::string homeDir;
  std::string programDir;
  bool printMode = false;
  bool noJournal = false;
  std::vector<StartupCommand> commands;
  size_t nextCommand = 0;
  bool commandFed = false;  // keys of a -f/-x command are in the input queue
  std::vector<std::string> files;
  long long gotoLine = -1;
  int phase = 3;  // 1 run-first commands, 2 run-last commands, 3 done
  int failures = 0;  // commands that did not succeed (batch runs report them)
  bool readAtOnce = true;  // delay-file-read clears it: files are read when first shown
  bool hintsOn = true;
  int hintTick = 0;
  size_t nextHint = 0;
  EditorVariables vars;
  // Commands run by name before anything else (the journal check).
  std::vector<std::string> pending;

  // The timer: ticks of 100 ms while the editor has the focus, of 2 s
  // without it. Tests run it on a virtual clock that only they advance.
  bool virtualClock = false;
  int64_t virtualMs = 0;
  int64_t lastTickMs = -1;
  bool focused = true;
};

}  // namespace quern
