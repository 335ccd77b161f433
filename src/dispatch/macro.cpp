// Keyboard macros.
#include "dispatch/macro.h"

#include <algorithm>

#include "core/editor.h"
#include "dispatch/binding.h"
#include "dispatch/command_table.h"
#include "dispatch/loop.h"
#include "display/display.h"
#include "edit/abbrev.h"
#include "edit/fill.h"
#include "edit/match.h"
#include "files/busy.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

MacroState& ms() { return ed().macro; }
bool recording() { return ed().dispatch.macroDefining; }
bool has_room() { return ms().current.entries.size() < MACRO_ENTRIES_MAX; }

bool is_argument_command(CommandFn fn) {
  return fn == universal_argument || fn == digit_argument || fn == negative_argument;
}

// Commands that do more with the character of their key than insert it:
// the closing bracket that shows its match, the space that expands an
// abbreviation or breaks the line. Such a command is recorded as itself,
// with its key's character as a text line, and a replay hands that
// character back to it as the key typed.
bool acts_on_typed_key(CommandFn fn) {
  return fn == c_closing_bracket || fn == expand_abbrev || fn == insert_with_wrap;
}

// Notes the command just recorded: one that acts on its key takes the key's
// character (nothing for a key that is no character) as its text line.
void note_recorded(CommandFn cmd) {
  ms().keyRecorded = acts_on_typed_key(cmd);
  if (!ms().keyRecorded) return;
  const DispatchState& d = ed().dispatch;
  const int key = d.keySeqCount > 0 ? d.keySeq[d.keySeqCount - 1] : 0;
  ms().current.texts.emplace_back(key > 0 && key < 0x100 ? std::string(1, static_cast<char>(key)) : std::string());
}

// Runs a recorded command; one that acts on its key gets the key from its
// text line, as if it had just been typed.
int run_entry(CommandFn cmd, int flags, int n) {
  if (!acts_on_typed_key(cmd)) return cmd(flags, n);
  std::string key;
  answer_take_queued(key);
  if (key.size() > 1) {
    echo_message("Invalid macro file!");
    return FALSE;
  }
  DispatchState& d = ed().dispatch;
  const auto typed = d.keySeq;
  const int typedCount = d.keySeqCount;
  d.keySeqCount = key.empty() ? 0 : 1;
  d.keySeq[0] = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  const int status = cmd(flags, n);
  d.keySeq = typed;
  d.keySeqCount = typedCount;
  return status;
}

Macro* find_named(std::string_view name) {
  for (Macro& m : ms().named)
    if (m.name == name) return &m;
  return nullptr;
}

int ask_macro_name(std::string& name) {
  int status = read_string_completing("Macro name: ", name, 32, COMPLETE_MACRO | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
  return status;
}

void make_current(const Macro& m) {
  ms().current = m;
  ms().exists = true;
}

// Asks for the name of a named macro; null (with the status) when there is none.
Macro* ask_named_macro(int& status) {
  std::string name;
  status = ask_macro_name(name);
  if (status != PROMPT_ANSWERED) {
    status = status == PROMPT_ABORTED ? ABORT : FALSE;
    return nullptr;
  }
  Macro* m = find_named(name);
  if (!m) {
    echo_message("No such macro [%s].", {name});
    status = FALSE;
  }
  return m;
}

}  // namespace

void macro_record_command(CommandFn cmd) {
  if (!recording()) return;
  ms().keyRecorded = false;
  if (!has_room() || cmd == nullptr) return;
  ms().current.entries.push_back({cmd, 0});
  note_recorded(cmd);
}

void macro_replace_last(CommandFn cmd) {
  auto& e = ms().current.entries;
  if (!recording()) return;
  ms().keyRecorded = false;
  if (e.empty() || e.size() > MACRO_ENTRIES_MAX) return;
  e.back() = {cmd, 0};
  note_recorded(cmd);
}

void macro_record_argument(int count, CommandFn cmd) {
  auto& e = ms().current.entries;
  if (!recording()) return;
  ms().keyRecorded = false;
  if (e.size() + 2 >= MACRO_ENTRIES_MAX) return;
  // Whatever argument key started this is recorded as universal-argument,
  // so a replay always reads: universal-argument, count, command.
  if (!e.empty() && is_argument_command(e.back().command))
    e.back() = {universal_argument, 0};
  else
    e.push_back({universal_argument, 0});
  e.push_back({nullptr, count});
  e.push_back({cmd, 0});
  note_recorded(cmd);
}

void macro_record_insert(std::string_view typed, int n, bool withArgument, bool continuing) {
  // A command that acts on its key inserts it as part of what it does.
  if (!recording() || ms().keyRecorded) return;
  Macro& m = ms().current;
  auto& e = m.entries;
  if (withArgument && e.size() >= 2) e.resize(e.size() - 2);  // the count and the command
  std::string text;
  for (int i = 0; i < n; ++i) text += typed;
  CommandFn insertChars = command_by_name("insert-chars");
  // Typing goes on after an insertion: its text line grows. The text line
  // of a command that acted on its key is that key alone.
  if (continuing && !m.texts.empty() && e.size() >= 2 && e[e.size() - 2].command == insertChars) {
    e.pop_back();
    m.texts.back() += text;
    return;
  }
  if (e.empty())
    e.push_back({insertChars, 0});
  else
    e.back() = {insertChars, 0};
  m.texts.push_back(std::move(text));
}

void macro_record_answer(std::string_view answer) {
  if (recording()) ms().current.texts.emplace_back(answer);
}

void macro_record_by_name(CommandFn cmd) {
  if (!recording()) return;
  ms().keyRecorded = false;
  auto& e = ms().current.entries;
  if (e.empty() || (e.back().command != execute_extended_command && e.back().command != extended_key_runner))
    return;
  e.back() = {cmd, 0};
  macro_drop_last_answer();
  note_recorded(cmd);
}

void macro_drop_last_answer() {
  if (recording() && !ms().current.texts.empty()) ms().current.texts.pop_back();
}

int start_kbd_macro(int flags, int n) {
  if (recording() || (flags & FF_EVAL)) {
    echo_message("Already defining macro!");
    return FALSE;
  }
  ms().current = Macro{};
  ms().exists = true;
  ms().keyRecorded = false;
  echo_message("Defining Keyboard Macro...");
  ed().dispatch.macroDefining = true;
  return TRUE;
}

int end_kbd_macro(int flags, int n) {
  if (!ms().exists || !recording()) {
    echo_message("No macro being defined.");
    return FALSE;
  }
  ed().dispatch.macroDefining = false;
  echo_message("End Keyboard Macro Definition.");
  return TRUE;
}

int call_last_kbd_macro(int flags, int n) {
  if (recording() || (flags & FF_EVAL) || ms().playing) {
    echo_message("Already defining macro!");
    return FALSE;
  }
  if (!ms().exists) {
    echo_message("No last-kbd-macro to execute.");
    return FALSE;
  }
  Macro& m = ms().current;
  if (m.entries.size() >= MACRO_ENTRIES_MAX && m.entries.back().command != end_kbd_macro) {
    echo_message("Macro overflowed! Clearing");
    m.entries.clear();
    return FALSE;
  }
  if (!macro_valid(m)) {
    echo_message("Invalid macro file!");
    return FALSE;
  }
  // The last entry is end-kbd-macro itself; it is never played.
  size_t count = m.entries.empty() ? 0 : m.entries.size() - 1;
  DispatchState& d = ed().dispatch;
  ms().playing = true;
  answers_begin(m.texts);
  int status = TRUE;
  BusyYield yield;
  for (int rep = 0; rep < n && status == TRUE; ++rep) {
    ed().prompt.nextAnswer = 0;
    for (size_t i = 0; i < count && status == TRUE; ++i) {
      const MacroEntry& e = m.entries[i];
      if (e.command == universal_argument) {
        status = run_entry(m.entries[i + 2].command, FF_ARG, m.entries[i + 1].count);
        i += 2;
      } else if (e.command) {
        status = run_entry(e.command, 0, 1);
      }
      update();
      d.lastFlags = d.thisFlags;
      d.thisFlags = 0;
    }
    // Long repetitions let the front end serve the keyboard now and then,
    // and a C-g typed meanwhile stops them.
    if (status == TRUE && yield.step()) status = ABORT;
  }
  answers_end();
  ms().playing = false;
  return status == TRUE ? TRUE : (status == ABORT ? ABORT : FALSE);
}

int name_last_kbd_macro(int flags, int n) {
  if (recording() || (flags & FF_EVAL)) {
    echo_message("Not inside macro definition.");
    return FALSE;
  }
  if (!ms().current.name.empty()) {
    echo_message("Current macro already named [%s].", {ms().current.name});
    return FALSE;
  }
  if (!ms().exists) {
    echo_message("No macro defined.");
    return FALSE;
  }
  std::string name;
  int status = ask_macro_name(name);
  if (status != PROMPT_ANSWERED) return status == PROMPT_ABORTED ? ABORT : FALSE;
  if (Macro* old = find_named(name)) {
    if (ask_y_or_n("Macro exists, replace") != 1) return FALSE;
    ms().named.erase(ms().named.begin() + (old - ms().named.data()));
  }
  ms().current.name = name;
  ms().named.push_back(ms().current);
  return TRUE;
}

namespace {

int pop_named(int flags, int n, bool execute) {
  if (recording() || (flags & FF_EVAL)) {
    echo_message("Not inside macro definition.");
    return FALSE;
  }
  int status;
  Macro* m = ask_named_macro(status);
  if (!m) return status;
  make_current(*m);
  if (!execute) {
    echo_message("Popped '%s'; use call-last-kbd-macro.", {m->name});
    return TRUE;
  }
  return call_last_kbd_macro(0, n);
}

}  // namespace

int pop_kbd_macro(int flags, int n) { return pop_named(flags, n, false); }

int pop_and_execute_kbd_macro(int flags, int n) { return pop_named(flags, n, true); }

int promote_kbd_macro(int flags, int n) {
  int status;
  Macro* m = ask_named_macro(status);
  if (!m) return status;
  auto& list = ms().named;
  std::rotate(list.begin(), list.begin() + (m - list.data()), list.begin() + (m - list.data()) + 1);
  return TRUE;
}

int kill_kbd_macro(int flags, int n) {
  int status;
  Macro* m = ask_named_macro(status);
  if (!m) return status;
  if (ms().current.name == m->name) ms().current.name.clear();
  ms().named.erase(ms().named.begin() + (m - ms().named.data()));
  return TRUE;
}

}  // namespace quern
