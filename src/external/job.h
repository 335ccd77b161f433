// The background job: started through the command interpreter with its
// output in the log file, watched without blocking, and its log read back
// into a buffer between two commands once it ended.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quern {

// The log file: QNLOG when it is an absolute path, else the home directory
// and QNLOG, else the home directory and "qrn<pid>.log".
std::string log_file_name();

// The argument list of a shell command made from the QNEXEC template: each
// %s in turn takes the interpreter, the command and the log file, each as
// one whole argument; a "> %s" redirection is left out (the editor sends the
// output to the log itself). `shown` gets the line for the echo line.
std::vector<std::string> exec_arguments(std::string_view templ, const std::string& shell,
                                        const std::string& command, const std::string& log,
                                        std::string& shown);

// Starts `argv` as the background job in the current directory, its output
// (stdout and stderr) in a fresh log file. TRUE, or FALSE after a message
// ("Pending shell-command already running in background.", "WinExec error %d").
int job_start(const std::vector<std::string>& argv, std::string_view shown);
// Runs a shell command line as the background job.
int run_shell_job(const std::string& command);

bool job_running();
// Front ends call this when the job's descriptor is readable.
void job_descriptor_ready();
// Looks (without waiting) whether the job ended; true when its end is due.
bool job_end_due();
// Serves a due end: the question and the log read into its buffer. Only
// ever called between two commands. True when it served one.
bool job_serve_end();
// Waits up to `ms` milliseconds for the job to end (tests and batch runs).
bool job_wait(int ms);
// True once after the spinner turned: the mode lines want drawing.
bool job_spinner_moved();
// From the timer: turns the mode-line spinner every third tick.
void job_tick();
// Reads the log into its buffer; `show` shows it in a window.
bool read_log_buffer(bool show);
// The end of the run: the job is told to hang up and the log is removed.
void jobs_end_of_run();

}  // namespace quern
