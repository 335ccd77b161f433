// Binding keys to commands and running commands by name.
#include "dispatch/binding.h"

#include <string>

#include "core/editor.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "dispatch/macro.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

constexpr int COMMAND_NAME_SIZE = 128;
constexpr int BIND_NAME_SIZE = 80;
constexpr int DEFINE_KEY_PROMPT_SIZE = 48;

KeyMaps& maps() { return ed().dispatch.maps; }

KeyMap* top_map() {
  Buffer* bp = ed().text.curbp;
  return bp->modes[bp->modeCount]->map;
}

// Walks all keys but the last, turning keys bound to commands into prefixes;
// returns the map that holds the last key, looked up so that it can be bound.
KeyMap* walk_to_last(KeyMap* map, const std::vector<int>& keys) {
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    if (map_lookup(map, keys[i])) {
      if (map_bind(maps(), map, keys[i], nullptr, nullptr) != TRUE) return nullptr;
      map_lookup(map, keys[i]);
    }
    map = map_last_prefix(map);
    if (!map) return nullptr;
  }
  map_lookup(map, keys.back());
  return map;
}

// Binds the last looked-up key of `map` to the command or map named `name`.
int bind_named(KeyMap* map, int key, std::string_view name, bool reportName) {
  if (CommandFn cmd = command_by_name(name)) return map_bind(maps(), map, key, cmd, nullptr);
  if (Mode* mode = map_find(maps(), name)) return map_bind(maps(), map, key, nullptr, mode->map);
  if (reportName)
    echo_message("[No matching function: %s]", {name});
  else
    echo_message("[No Match!]");
  return FALSE;
}

}  // namespace

int run_command_by_name(std::string_view name, int flags, int n) {
  CommandFn cmd = command_by_name(name);
  if (!cmd) {
    echo_message("[No Match!]");
    return -1;
  }
  macro_record_by_name(cmd);
  return cmd(flags, n);
}

int bind_key_interactive(KeyMap* map, std::string_view prompt, bool unset) {
  DispatchState& d = ed().dispatch;
  if (d.macroDefining) {
    echo_message("Can't rebind key in macro");
    return FALSE;
  }
  std::vector<int> keys;
  std::string names;
  if (ed().echo.answersFromQueue) {
    std::string line;
    read_string(prompt, line, 512);
    for (unsigned char c : line) keys.push_back(c);
    if (keys.empty()) return FALSE;
    map = walk_to_last(map, keys);
    if (!map) return FALSE;
  } else {
    for (;;) {
      d.promptActive = true;
      echo_text(std::string(prompt) + names);
      int key = key_read(false);
      d.promptActive = false;
      if (is_queued_command_key(key)) {
        // Not a key to bind: the queued command runs after this one.
        put_back(key);
        drain_input(false);
        return ABORT;
      }
      keys.push_back(key);
      if (!names.empty() && names.back() != '-') names += ' ';
      names += key_name(key);
      if (map_lookup(map, key)) break;
      names += '-';
      map = map_last_prefix(map);
      if (!map || keys.size() >= static_cast<size_t>(KEYSEQ_MAX)) return FALSE;
    }
  }
  int key = keys.back();
  if (unset) return map_bind(maps(), map, key, rescan, nullptr);
  std::string name;
  int status = read_string_completing("%s to command: ", name, BIND_NAME_SIZE,
                                      COMPLETE_COMMAND | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME,
                                      {std::string(prompt) + names});
  if (status != PROMPT_ANSWERED) return status == PROMPT_ABORTED ? ABORT : FALSE;
  map_lookup(map, key);
  return bind_named(map, key, name, false);
}

int bind_keys_by_name(KeyMap* map, std::string_view name, const std::vector<int>& keys) {
  if (keys.empty()) return FALSE;
  if (!name.empty() && !command_by_name(name) && !map_find(maps(), name)) {
    echo_message("[No matching function: %s]", {name});
    return FALSE;
  }
  map = walk_to_last(map, keys);
  if (!map) return FALSE;
  if (name.empty()) return map_bind(maps(), map, keys.back(), rescan, nullptr);
  return bind_named(map, keys.back(), name, true);
}

int global_set_key(int flags, int n) {
  return bind_key_interactive(maps().table[MAP_FUNDAMENTAL].map, "Global set key: ", false);
}

int local_set_key(int flags, int n) { return bind_key_interactive(top_map(), "Local set key: ", false); }

int global_unset_key(int flags, int n) {
  return bind_key_interactive(maps().table[MAP_FUNDAMENTAL].map, "Global unset key: ", true);
}

int local_unset_key(int flags, int n) { return bind_key_interactive(top_map(), "Local unset key: ", true); }

int define_key(int flags, int n) {
  static constexpr std::string_view prompt = "Define key map: ";
  std::string name;
  int status = read_string(prompt, name, DEFINE_KEY_PROMPT_SIZE - static_cast<int>(prompt.size()));
  if (status != PROMPT_ANSWERED) return FALSE;
  Mode* mode = map_find(maps(), name);
  if (!mode) {
    echo_message("Unknown map %s", {name});
    return FALSE;
  }
  return bind_key_interactive(mode->map, std::string(prompt) + name + " key: ", false);
}

int execute_extended_command(int flags, int n) {
  PromptState& ps = ed().prompt;
  if (ps.offerLastCommand && !ps.lastCommand.empty()) set_prompt_default(ps.lastCommand, false);
  for (;;) {
    std::string name;
    int status = (flags & FF_ARG)
                     ? read_string_completing("%d M-x ", name, COMMAND_NAME_SIZE,
                                              COMPLETE_COMMAND | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME, {n})
                     : read_string_completing("M-x ", name, COMMAND_NAME_SIZE,
                                              COMPLETE_COMMAND | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
    if (status == PROMPT_ABORTED) return ABORT;
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    int result = run_command_by_name(name, flags & ~FF_RAND, n);
    if (result >= 0) {
      ps.lastCommand = name;
      return result;
    }
    // A wrong name is typed again, not replayed.
    macro_drop_last_answer();
    // Queued answers cannot be typed again: a wrong name fails.
    if (ed().echo.answersFromQueue || name.empty()) return FALSE;
    set_prompt_default(name, false);
  }
}

bool read_queued_command_name(std::string& name) {
  name.clear();
  bool tooLong = false;
  for (;;) {
    int key = key_read(false);
    // C-g only comes when the input ran dry in the middle of the name.
    if (key == ' ' || key == 0 || key == '\r' || key == CTRL('G')) return !tooLong && key != CTRL('G');
    if (name.size() >= 127 || key >= 0x100)
      tooLong = true;
    else
      name += static_cast<char>(key);
  }
}

int extended_key_runner(int flags, int n) {
  DispatchState& d = ed().dispatch;
  int kind = d.keySeqCount > 0 ? d.keySeq[d.keySeqCount - 1] : KEXTEND;
  std::string name;
  // A name that does not fit is refused whole: none of it may be run or typed.
  if (!read_queued_command_name(name)) {
    echo_message("[No Match!]");
    return FALSE;
  }
  if (name.empty()) return TRUE;
  if (d.macroDefining) {
    // Recorded as the command typed by name, so that a replay runs it.
    put_back(KEY_META | 'x');
    for (char c : name) put_back(static_cast<unsigned char>(c));
    put_back('\r');
    return TRUE;
  }
  // A numeric argument typed (or queued) before it goes to the command.
  const int argument = flags & FF_ARG;
  int result = run_command_by_name(name, (kind == KEXTENDMENU ? FF_MENU : 0) | argument, argument ? n : 1);
  return result < 0 ? FALSE : result;
}

int toggle_extended(int flags, int n) {
  PromptState& ps = ed().prompt;
  ps.offerLastCommand = !ps.offerLastCommand;
  echo_message("%s %s", {"toggle-extended", ps.offerLastCommand ? "true" : "false"});
  return TRUE;
}

}  // namespace quern
