// The command-line options that end the program before any front end starts.
#include "startup/cmdline.h"

#include <string_view>

namespace quern {
namespace {

// Words the start-up sequence takes as options; "+N" is handled apart.
constexpr std::string_view kOptions[] = {
    "-nw", "--batch", "-f", "/f", "-x", "/x", "-p", "/p", "-nolog", "/nolog", "/novideo", "/nomouse",
};

// The options whose next word is command text, which check_command_line must step over unread.
bool takes_text(std::string_view w) { return w == "-f" || w == "/f" || w == "-x" || w == "/x"; }

bool is_option(std::string_view w) {
  for (std::string_view o : kOptions)
    if (w == o) return true;
  return false;
}

}  // namespace

// One pass over the words. Help or version wins at once, even after an unknown option: "-z --help"
// gives Help, while "-z -q" gives Error with "-z".
CmdlineCheck check_command_line(const std::vector<std::string>& words) {
  CmdlineCheck check;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (takes_text(w)) {
      // So "-x --help" runs a command instead of showing the help. When the option is the last
      // word, the index moves past the end and the loop stops.
      ++i;  // the command text may begin with "-"
      continue;
    }
    if (w == "--help" || w == "-h") return {CmdlineAction::Help, {}};
    if (w == "--version") return {CmdlineAction::Version, {}};
    // File names and "+N" pass here because they lack the leading dash; a lone "-" counts as an
    // unknown option.
    if (w.empty() || w[0] != '-' || is_option(w)) continue;
    // Keeps the first unknown option and goes on, since a later word may still ask for help or the
    // version.
    if (check.action == CmdlineAction::Run) check = {CmdlineAction::Error, w};
  }
  return check;
}

// The option list is written by hand, not built from kOptions, so a new option needs an entry in
// both.
std::string usage_text(const std::string& program) {
  return "Usage: " + program + " [OPTION]... [+N] [FILE]...\n"
         "Edit the FILEs (wildcard patterns allowed); the first one named is shown.\n"
         "\n"
         "  -nw          use the terminal even when a display is available\n"
         "  --batch      no screen: run the startup file, read the files, run the\n"
         "               -f/-x commands, print messages to standard error, end\n"
         "  -f COMMAND   run COMMAND before the files are read\n"
         "  -x COMMAND   run COMMAND after the files are read\n"
         "               (COMMAND is a command name; the first '_' or blank ends it and\n"
         "               the rest answers its prompts, e.g. -x write-file_out.txt)\n"
         "  +N           go to line N of the file shown\n"
         "  -nolog       keep no journal of the files being edited\n"
         "  -p           print every file named and end\n"
         "  --help       show this help and end\n"
         "  --version    show the version and end\n"
         "\n"
         "Environment: QNHOME is the home directory (else HOME): the startup file\n"
         "quern.st and the settings are looked for there.\n"
         "A file whose name begins with '-' can be named as ./-name.\n";
}

}  // namespace quern
