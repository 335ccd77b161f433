// mail: the buffer is written to a private file named after the buffer and
// handed to xdg-email by argument list. The buffer is locked while the mail
// program runs; the file stays until the editor ends, since the mail program
// may read it only when the message is sent.
#include "external/mail.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>

#include "core/editor.h"
#include "external/child_wait.h"
#include "external/spawn.h"
#include "files/filewrite.h"
#include "files/private_temp.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

constexpr const char* MAIL_PROGRAM = "xdg-email";

// Mail programs left running by an earlier C-g are collected.
void reap_mailers() {
  auto& pids = ed().jobs.mailers;
  pids.erase(std::remove_if(pids.begin(), pids.end(), [](pid_t pid) {
    int status;
    return waitpid(pid, &status, WNOHANG) != 0;
  }), pids.end());
}

// Waits for the mail program with the screen alive. False when C-g stopped
// the waiting (the program goes on) or the wait failed.
bool wait_for_mailer(pid_t pid, int& status) {
  const ChildWait wait = wait_child_or_quit(pid, status);
  if (wait == ChildWait::Quit) ed().jobs.mailers.push_back(pid);
  return wait == ChildWait::Ended;
}

bool write_mail_file(Buffer* bp, const std::string& path) {
  struct stat privateMode {};
  privateMode.st_mode = S_IFREG | 0600;
  SafeWriter out;
  if (!out.open(path, &privateMode)) return false;
  return write_buffer_lines(out, bp, nullptr, bp->stateFlags & BF_CRLF) && out.commit();
}

// Writes the file and runs the mail program on it; the file is kept when
// the program took it.
void send(Buffer* bp, const std::string& program) {
  auto dir = std::make_unique<PrivateTempDir>();
  const bool made = dir->create();
  const std::string file = made ? dir->path(bp->name) : std::string("(no directory)");
  if (!made || !write_mail_file(bp, file)) {
    message_box(format_message("Error creating temp mail file %s.", {file}), false);
    return;
  }
  SpawnRequest request;
  request.argv = {program, "--attach", file};
  int error = 0;
  const pid_t pid = spawn_process(request, error);
  int status = 0;
  if (pid < 0) {
    message_box(format_message("MailSend failure %ld", {static_cast<long>(error)}), false);
    return;
  }
  if (!wait_for_mailer(pid, status)) {
    ed().jobs.mailFiles.push_back(std::move(dir));
    return;
  }
  const long code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (code != 0) {
    message_box(format_message("MailSend failure %ld", {code}), false);
    return;
  }
  ed().jobs.mailFiles.push_back(std::move(dir));
}

}  // namespace

int mail(int flags, int n) {
  if (flags & FF_EVAL) return ABORT;
  reap_mailers();
  const std::string program = program_path(MAIL_PROGRAM);
  if (program.empty()) {
    message_box("Error loading MAPI interface; mail functions not available.", false);
    return FALSE;
  }
  Buffer* bp = ed().text.curbp;
  const bool wasLocked = bp->lockFlags & LOCK_JOB;
  bp->lockFlags |= LOCK_JOB;
  send(bp, program);
  if (!wasLocked) bp->lockFlags &= static_cast<uint8_t>(~LOCK_JOB);
  return TRUE;
}

}  // namespace quern
