// The commands that run outside programs: shell commands in the background,
// programs started directly, an interactive shell, and the job settings.
#pragma once

namespace quern {

int shell_command(int flags, int n);
int win_exec(int flags, int n);
int shell_window(int flags, int n);
int toggle_minimize_job_window(int flags, int n);
int query_on_subtask_done(int flags, int n);
int reread_log_file(int flags, int n);

}  // namespace quern
