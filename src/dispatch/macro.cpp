// Keyboard macros.
#include "dispatch/macro.h"

#include <algorithm>

#include "core/editor.h"
#include "dispatch/binding.h"
#include "dispatch/command_table.h"
#include "dispatch/loop.h"
#include "display/display.h"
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
  if (recording() && has_room() && cmd != nullptr) ms().current.entries.push_back({cmd, 0});
}

void macro_replace_last(CommandFn cmd) {
  auto& e = ms().current.entries;
  if (!recording() || e.empty() || e.size() > MACRO_ENTRIES_MAX) return;
  e.back() = {cmd, 0};
}

void macro_record_argument(int count, CommandFn cmd) {
  auto& e = ms().current.entries;
  if (!recording() || e.size() + 2 >= MACRO_ENTRIES_MAX) return;
  // Whatever argument key started this is recorded as universal-argument,
  // so a replay always reads: universal-argument, count, command.
  if (!e.empty() && is_argument_command(e.back().command))
    e.back() = {universal_argument, 0};
  else
    e.push_back({universal_argument, 0});
  e.push_back({nullptr, count});
  e.push_back({cmd, 0});
}

void macro_record_insert(std::string_view typed, int n, bool withArgument, bool continuing) {
  if (!recording()) return;
  Macro& m = ms().current;
  auto& e = m.entries;
  if (withArgument && e.size() >= 2) e.resize(e.size() - 2);  // the count and the command
  std::string text;
  for (int i = 0; i < n; ++i) text += typed;
  if (continuing && !m.texts.empty()) {
    if (!e.empty()) e.pop_back();
    m.texts.back() += text;
    return;
  }
  CommandFn insertChars = command_by_name("insert-chars");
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
  auto& e = ms().current.entries;
  if (e.empty() || (e.back().command != execute_extended_command && e.back().command != extended_key_runner))
    return;
  e.back() = {cmd, 0};
  macro_drop_last_answer();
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
        status = m.entries[i + 2].command(FF_ARG, m.entries[i + 1].count);
        i += 2;
      } else if (e.command) {
        status = e.command(0, 1);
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
