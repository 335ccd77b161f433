// State of the programs the editor runs: the one background job with its
// log, and the settings and last answers of the commands that start them.
#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/private_temp.h"

namespace quern {

struct JobState {
  JobState() = default;
  JobState(const JobState&) = delete;
  JobState& operator=(const JobState&) = delete;
  ~JobState();  // closes the job's descriptor (external/job.cpp)

  bool running = false;   // started and its end not yet served
  bool ended = false;     // the process is gone; its end waits for the command loop
  pid_t pid = -1;
  int pidFd = -1;         // readable once the process ended; -1 where the system has none
  int exitStatus = 0;     // as waitpid gave it
  std::string directory;  // where the job ran: relative names in its log start there
  std::string logName;    // the log of the last start; removed at the end of the run
  bool spinnerMoved = false;  // the mode lines want redrawing while waiting
  int ticks = 0;

  std::string lastShellCommand;
  std::string lastExec;
  std::string grepArgs;
  bool grepArgsLoaded = false;

  bool showJobWindow = false;   // toggle-minimize-job-window (nothing to show on Linux)
  bool queryOnDone = true;      // query-on-subtask-done
  bool compileAutoSave = false; // compile-auto-save

  // Files handed to the mail program, kept until the editor ends: the mail
  // program may still read them while the message is being written.
  std::vector<std::unique_ptr<PrivateTempDir>> mailFiles;
  std::vector<pid_t> mailers;  // mail programs no longer waited for

  // Set by a front end that waits on descriptors: start or stop waking up
  // when `fd` is readable, then calling job_descriptor_ready.
  std::function<void(int fd, bool watch)> watch;
};

}  // namespace quern
