// The command-line options that end the program before any front end starts
// (--help, --version, a mistyped option).
#pragma once
#include <string>
#include <vector>

namespace quern {

inline constexpr const char* kProgramName = "wqrn";
inline constexpr const char* kVersionText = "Quern 2.09 for Linux";

enum class CmdlineAction { Run, Help, Version, Error };

struct CmdlineCheck {
  CmdlineAction action = CmdlineAction::Run;
  std::string badWord;  // the unknown option, for Error
};

// Looks through the words (without the program name) for the options that
// end the program at once. A word after -f/-x is command text, never an option.
CmdlineCheck check_command_line(const std::vector<std::string>& words);

// The text --help prints.
std::string usage_text(const std::string& program);

}  // namespace quern
