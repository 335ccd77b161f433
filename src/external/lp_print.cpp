// Printing through lp.
#include "external/lp_print.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include "external/child_wait.h"
#include "external/spawn.h"
#include "files/private_temp.h"
#include "files/safewrite.h"
#include "minibuffer/echo.h"

namespace quern {

std::string pages_as_text(const std::vector<PrintPage>& pages) {
  std::string text;
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) text += '\f';
    for (const std::string& row : pages[p]) {
      text += row;
      text += '\n';
    }
  }
  return text;
}

std::vector<std::string> lp_arguments(std::string_view title, const std::string& file) {
  std::vector<std::string> argv{"lp"};
  if (!title.empty()) {
    argv.emplace_back("-t");
    argv.emplace_back(title);
  }
  argv.push_back(file);  // an absolute path: never taken for an option
  return argv;
}

PrintResult print_with_lp(const PrintJob& job) {
  // No lp is no printer, found before anything is laid out.
  const std::string lp = program_path("lp");
  if (lp.empty()) return PrintResult::Error;
  std::vector<PrintPage> pages;
  if (!job.layout || !job.layout(LP_TEXT_PAGE, pages)) return PrintResult::Stopped;

  PrivateTempDir dir;
  if (!dir.create()) return PrintResult::Error;
  const std::string file = dir.path("print.txt");
  struct stat privateMode {};
  privateMode.st_mode = S_IFREG | 0600;
  SafeWriter out;
  if (!out.open(file, &privateMode)) return PrintResult::Error;
  if (!out.write(pages_as_text(pages)) || !out.commit()) return PrintResult::Error;

  SpawnRequest request;
  request.argv = lp_arguments(job.title, file);
  request.argv[0] = lp;
  int error = 0;
  const pid_t pid = spawn_process(request, error);
  if (pid < 0) return PrintResult::Error;
  // A print scheduler that hangs must not hang the editor with it.
  int status = 0;
  switch (wait_child_or_quit(pid, status)) {
    case ChildWait::Ended:
      break;
    case ChildWait::Quit:
      end_child(pid);
      echo_message("Printing stopped: lp was ended before it finished.");
      return PrintResult::Stopped;
    case ChildWait::Failed:
      return PrintResult::Error;
  }
  // lp has handed the file to the spooler when it ends; the directory goes.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? PrintResult::Printed : PrintResult::Error;
}

}  // namespace quern
