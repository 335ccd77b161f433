// The argument dialog: a button or a menu item whose command needs a text
// opens a small dialog for it. OK types the text into the command's prompt.
#include <algorithm>
#include <deque>
#include <string>

#include "core/editor.h"
#include "core/status.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "external/grep.h"
#include "files/dired.h"
#include "files/filename.h"
#include "frontend/command_dialogs.h"
#include "frontend/input_queue.h"
#include "frontend/menu_common.h"
#include "frontend/popup_menu.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"
#include "startup/environment.h"

namespace quern {
namespace {

std::string& kept_shell_command() { return ed().jobs.lastShellCommand; }
std::string& kept_exec() { return ed().jobs.lastExec; }
std::string& kept_make() { return editor_variables().make; }

// The commands that run a program: their dialog has the directory to run in
// too, and the field starts with what the command ran last.
struct ProgramCommand {
  std::string_view name;
  std::string& (*kept)();
};

constexpr ProgramCommand kProgramCommands[] = {
    {"shell-command", kept_shell_command},
    {"win-exec", kept_exec},
    {"compile", kept_make},  // make too: the same command
    {"egrep", grep_kept_args},
};

const ProgramCommand* program_command(std::string_view name) {
  const int index = command_find(name);
  for (const ProgramCommand& p : kProgramCommands)
    if (same_command(command_find(p.name), index)) return &p;
  return nullptr;
}

MenuDialogState& dialogs() { return ed().menus.dialogs; }

void close_dialog() {
  dialogs().argumentOpen = false;
  ed().fe().argument_dialog_close();
}

// Runs `fn` from the dialog with `text` typed into its prompt. A control
// character goes in quoted, so that it is text and never an editing key.
int run_with_typed_text(CommandFn fn, const std::string& text) {
  std::deque<int>& q = ed().queues.input;
  std::deque<int> waiting;
  waiting.swap(q);
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) queue_key(CTRL('Q'));
    queue_key(c);
  }
  queue_key('\r');
  const std::deque<int> ours = q;
  q.insert(q.end(), waiting.begin(), waiting.end());
  const int status = fn(FF_MENU, 1);
  // A command that ended before it read the text leaves none of it behind
  // to be typed into the buffer.
  if (q.size() >= ours.size() && std::equal(ours.begin(), ours.end(), q.begin()))
    q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(ours.size()));
  return status;
}

}  // namespace

int argument_dialog(std::string_view command) {
  Editor& e = ed();
  if (refused_while_recording(FF_MENU)) return FALSE;
  const int index = command_find(command);
  if (index < 0 || !command_table()[index].fn) return FALSE;
  ArgumentDialogRequest r;
  r.command = std::string(command);
  if (const ProgramCommand* p = program_command(command)) {
    r.withDirectory = true;
    r.text = p->kept();
    r.directory = current_directory();
  }
  if (!e.fe().argument_dialog_open(r)) {
    dialogs().argumentOpen = false;
    message_box("Unable to create dialog!", false);
    return FALSE;
  }
  dialogs().argumentOpen = true;
  dialogs().argumentCommand = r.command;
  return TRUE;
}

int ask_argument(std::string_view command, int flags) {
  if (ed().fe().has_dialogs()) return argument_dialog(command);
  if (same_command(command_find(command), command_find("set-bookmark"))) return name_bookmark();
  queue_command(flags & FF_MENU ? KEXTENDMENU : KEXTEND, command);
  return TRUE;
}

int argument_dialog_answer(const ArgumentDialogAnswer& a) {
  // An answer queued before another dialog opened is not the new one's.
  if (!dialogs().argumentOpen || a.command != dialogs().argumentCommand) return FALSE;
  const std::string command = dialogs().argumentCommand;
  if (a.kind == ArgumentDialogAnswer::Cancel) {
    close_dialog();
    return TRUE;
  }
  if (a.kind == ArgumentDialogAnswer::Help) {
    queue_command(KEXTENDMENU, "describe-function");
    queue_text(command);
    queue_key('\r');
    return TRUE;
  }
  // A macro started meanwhile would get the text without its command.
  if (refused_while_recording(FF_MENU)) return FALSE;
  const ProgramCommand* p = program_command(command);
  if (!p || a.kind == ArgumentDialogAnswer::Ok) close_dialog();
  if (same_command(command_find(command), command_find("set-bookmark"))) return name_bookmark_as(a.text);
  if (p) {
    // The command is never run somewhere else than where it was asked to run.
    if (!a.directory.empty() && !change_directory(a.directory)) return FALSE;
  }
  // The prompt starts empty and takes the text; what the command keeps
  // changes only when it takes a new one.
  PromptDefaultsOff noDefaults;
  return run_with_typed_text(command_by_name(command), a.text);
}

}  // namespace quern
