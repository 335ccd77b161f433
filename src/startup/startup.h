// From the command line to the first idle pass of the command loop.
#pragma once
#include <string>
#include <vector>

namespace quern {

constexpr size_t STARTUP_COMMANDS_MAX = 50;
constexpr size_t STARTUP_FILES_MAX = 100;

// Settles the directories, evaluates the startup file and records what the
// command line words ask for (words exclude the program name).
void startup_begin(const std::vector<std::string>& words);
// One step of the startup work; false once everything has run.
bool run_startup_step();
// The home directory: QNHOME, else HOME, else the password database.
std::string home_directory();
// The directory of the running program.
std::string program_directory();
// The keys that run a -f/-x command text through execute-extended-command.
std::vector<int> startup_command_keys(const std::string& text);

}  // namespace quern
