// Keyboard macros: recording commands as they run, and playing them back.
#pragma once
#include <string_view>

#include "core/status.h"
#include "dispatch/macro_state.h"

namespace quern {

int start_kbd_macro(int flags, int n);
int end_kbd_macro(int flags, int n);
int call_last_kbd_macro(int flags, int n);
int name_last_kbd_macro(int flags, int n);
int pop_kbd_macro(int flags, int n);
int pop_and_execute_kbd_macro(int flags, int n);
int promote_kbd_macro(int flags, int n);
int kill_kbd_macro(int flags, int n);
int save_kbd_macros(int flags, int n);
int load_kbd_macros(int flags, int n);

// A macro whose entries a replay can follow: arguments carry their count
// and command, and the last entry ends the definition.
bool macro_valid(const Macro& m);

// Recording hooks of the command loop, the argument commands, typed text
// and prompts. Each does nothing unless a macro is being recorded.
void macro_record_command(CommandFn cmd);
void macro_replace_last(CommandFn cmd);
void macro_record_argument(int count, CommandFn cmd);
// Typing: `text` is what one key inserts (a character's bytes), `n` times.
void macro_record_insert(std::string_view text, int n, bool withArgument, bool continuing);
void macro_record_answer(std::string_view answer);
// A command found by its typed name stands in the macro for the
// execute-extended-command (or queued-command runner) entry that read the
// name, and the name's text line goes: a replay runs the command directly.
void macro_record_by_name(CommandFn cmd);
// Takes the answer recorded last out of the recording again (a typed name
// that named no command, or what was typed to a yes-or-no question).
void macro_drop_last_answer();

}  // namespace quern
