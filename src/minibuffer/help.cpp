// Help commands.
#include "minibuffer/help.h"
#include "startup/cmdline.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "dispatch/binding.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "dispatch/macro.h"
#include "display/window.h"
#include "files/fileio.h"
#include "frontend/input_queue.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"
#include "startup/startup.h"

namespace quern {
namespace {

// Answers questions about keys and commands from the live key maps, the command table and the
// function list file. Two recursive walks serve the listings: list_map writes bindings as lines,
// and keys_for collects the key sequences that reach one command or map. Both rely on the same
// reading of a slot: rescan means unbound, and null means a prefix key whose map hangs on the
// element. The commands that ask for a key raise promptActive just around key_read, while the list
// commands fill a buffer first and show it last.
KeyMaps& maps() { return ed().dispatch.maps; }

std::string pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The name a binding listing shows for a command: its table name, or the
// name of the map a prefix key leads to.
std::string command_label(CommandFn fn) {
  std::string_view name = command_name(fn);
  return name.empty() ? std::string("unnamed function") : std::string(name);
}

// Lists `map` into `out`, every key name after `prefix`. `seen` stops a
// prefix cycle made by the user from listing without end.
void list_map(KeyMap* map, const std::string& prefix, std::vector<std::string>& out, std::vector<KeyMap*>& seen) {
  seen.push_back(map);
  // Starting at -1 lets a gap before the first element begin at key 0. Elements must come in
  // rising key order for the gaps to be right: after 0 to 31, an element starting at 127 yields
  // one line for 32 to 126.
  int previousLast = -1;
  for (const KeyMapElement& el : map->elements) {
    if (map->defaultCommand != rescan && el.first > previousLast + 1) {
      std::string keys = prefix + key_name(previousLast + 1) + " .. " + key_name(el.first - 1);
      out.push_back(pad(keys, 16) + command_label(map->defaultCommand));
    }
    previousLast = el.last;
    for (int k = el.first; k <= el.last; ++k) {
      CommandFn fn = el.commands[static_cast<size_t>(k - el.first)];
      if (fn == rescan) continue;
      std::string label;
      if (fn) {
        label = command_label(fn);
      } else if (el.prefix) {
        const char* name = map_name(maps(), el.prefix);
        label = name ? name : "prefix";
      }
      out.push_back(pad(prefix + key_name(k), 16) + label);
    }
    // The sub-map follows all keys of this element, under the last of them that has no command of
    // its own. A map already in `seen` is not entered again, so one reached by two prefixes is
    // listed once.
    if (el.prefix && std::find(seen.begin(), seen.end(), el.prefix) == seen.end()) {
      int prefixKey = el.first;
      for (int k = el.first; k <= el.last; ++k)
        if (!el.commands[static_cast<size_t>(k - el.first)]) prefixKey = k;
      list_map(el.prefix, prefix + key_name(prefixKey) + " ", out, seen);
    }
  }
}

// Every key sequence of the global map that runs `fn` (or leads to `target`).
void keys_for(KeyMap* map, const std::string& prefix, CommandFn fn, KeyMap* target, std::vector<std::string>& out,
              std::vector<KeyMap*>& seen) {
  seen.push_back(map);
  int previousLast = -1;
  for (const KeyMapElement& el : map->elements) {
    if (fn && map->defaultCommand == fn && el.first > previousLast + 1)
      out.push_back(prefix + key_name(previousLast + 1) + " .. " + key_name(el.first - 1));
    previousLast = el.last;
    for (int k = el.first; k <= el.last; ++k) {
      CommandFn c = el.commands[static_cast<size_t>(k - el.first)];
      // A command matches a slot that holds it; a named map matches only where the slot is null
      // and the element leads to that map.
      if ((fn && c == fn) || (!c && target && el.prefix == target)) out.push_back(prefix + key_name(k));
      if (!c && el.prefix && std::find(seen.begin(), seen.end(), el.prefix) == seen.end())
        keys_for(el.prefix, prefix + key_name(k) + " ", fn, target, out, seen);
    }
  }
}

// Help lists stay on the screen after the command.
Buffer* show_list(Buffer* bp) {
  view_buffer_show(bp);
  return bp;
}

// A queued command stands for the key that queued it: it is read whole
// and its command is named.
int describe_queued_command(int key) {
  DispatchState& d = ed().dispatch;
  d.keySeqCount = 0;
  d.keySeq[d.keySeqCount++] = key;
  std::string name;
  if (read_queued_command_name(name) && command_by_name(name))
    echo_message("%k runs the command '%s'.", {name});
  else
    echo_message("%k is not bound to any function.");
  return TRUE;
}

}  // namespace

int help_help(int flags, int n) {
  DispatchState& d = ed().dispatch;
  KeyMap* help = maps().table[MAP_HELP].map;
  for (;;) {
    d.promptActive = true;
    echo_text("Help a b c d f: ");
    int key = key_read(false);
    d.promptActive = false;
    if (is_queued_command_key(key)) {
      // The queued command runs once the question is dropped.
      put_back(key);
      drain_input(false);
      return ABORT;
    }
    CommandFn fn = map_lookup(help, key);
    if (fn == keyboard_quit) return ABORT;
    // An unbound key, a prefix key or the key for this command itself asks again; without the
    // help_help test the question would nest inside itself.
    if (!fn || fn == help_help || fn == rescan) continue;
    macro_replace_last(fn);
    return fn(flags, n);
  }
}

// Adds one key at a time and looks the whole sequence up again after each, until it reaches a
// command, proves unbound or fills keySeq. The command found is named, not run.
int describe_key_briefly(int flags, int n) {
  if (ed().echo.answersFromQueue) return TRUE;
  DispatchState& d = ed().dispatch;
  Buffer* bp = ed().text.curbp;
  std::string names;
  d.keySeqCount = 0;
  CommandFn found = rescan;
  for (;;) {
    d.promptActive = true;
    echo_text("Describe key briefly: " + names);
    int key = key_read(false);
    d.promptActive = false;
    if (is_queued_command_key(key)) return describe_queued_command(key);
    if (d.keySeqCount < KEYSEQ_MAX) d.keySeq[d.keySeqCount++] = key;
    if (!names.empty() && names.back() != '-') names += ' ';
    names += key_name(key);
    // Look the sequence up as the command loop does: modes from the newest.
    bool prefix = false;
    found = rescan;
    // Mode 0 is tried last. A command or a prefix found in a newer mode ends the search, so it
    // hides what older modes bind to the same keys.
    for (int m = bp->modeCount; m >= 0 && found == rescan && !prefix; --m) {
      for (int pass = 0; pass < 2 && found == rescan && !prefix; ++pass) {
        int last = d.keySeq[d.keySeqCount - 1];
        // Only an upper-case last key gets a second try: 'A' (65) is looked up as 97, and the
        // earlier keys stay as typed. The range test comes first, to keep special key codes away
        // from is_upper.
        if (pass == 1 && (last >= 0x100 || !is_upper(last))) break;
        KeyMap* map = bp->modes[m]->map;
        CommandFn fn = nullptr;
        for (int i = 0; i < d.keySeqCount; ++i) {
          int k = d.keySeq[i];
          // An unbound upper-case letter is looked up as its lower-case twin.
          if (pass == 1 && i == d.keySeqCount - 1) k += 32;
          fn = map_lookup(map, k);
          if (fn) break;
          // map_last_prefix is given no key: it goes by the lookup just made in this map, so the
          // two calls must stay together.
          map = map_last_prefix(map);
        }
        if (!fn && map) prefix = true;
        else if (fn) found = fn;
      }
    }
    if (!prefix || d.keySeqCount >= KEYSEQ_MAX) break;
    names += '-';
  }
  if (found == rescan) {
    echo_message("%k is not bound to any function.");
  } else if (std::string_view name = command_name(found); !name.empty()) {
    echo_message("%k runs the command '%s'.", {name});
  } else {
    echo_message("%k is bound to an unnamed function!");
  }
  return TRUE;
}

int describe_bindings(int flags, int n) {
  Buffer* list = list_buffer("*bindings*");
  if (!list) return FALSE;
  Buffer* bp = ed().text.curbp;
  std::vector<std::string> lines;
  // Each mode gets its own `seen`, so a prefix map shared by two modes appears under both. Mode 0
  // is left out of this loop; the fundamental map is listed once, at the end.
  for (int m = bp->modeCount; m >= 1; --m) {
    lines.push_back("Local keybindings for mode " + bp->modes[m]->name + ":");
    lines.emplace_back();
    std::vector<KeyMap*> seen;
    list_map(bp->modes[m]->map, "", lines, seen);
    lines.emplace_back();
  }
  lines.push_back("Global bindings:");
  lines.emplace_back();
  std::vector<KeyMap*> seen;
  list_map(maps().table[MAP_FUNDAMENTAL].map, "", lines, seen);
  for (const std::string& l : lines) buffer_append_line(list, l);
  show_list(list);
  return TRUE;
}

int apropos(int flags, int n) {
  std::string word;
  int status = read_string("apropos: ", word, 32);
  if (status == PROMPT_ABORTED) return ABORT;
  Buffer* list = list_buffer("*apropos*");
  if (!list) return FALSE;
  list->modes[0] = &maps().table[MAP_APROPOS];
  list->modeCount = 0;
  KeyMap* global = maps().table[MAP_FUNDAMENTAL].map;
  for (int i = 0; i < COMMAND_COUNT; ++i) {
    const CommandEntry& e = command_table()[i];
    // An empty word is found at position 0 of every name, so it lists all commands but those that
    // begin with '%'.
    if (e.name[0] == '%' || e.name.find(word) == std::string_view::npos) continue;
    std::vector<std::string> keys;
    std::vector<KeyMap*> seen;
    // An entry without a function may name a key map; keys_for then looks for the prefix keys that
    // lead to it.
    Mode* asMap = e.fn ? nullptr : map_find(maps(), e.name);
    keys_for(global, "", e.fn, asMap ? asMap->map : nullptr, keys, seen);
    std::string line(e.name);
    if (!keys.empty()) {
      // Keys start in column 32 when the name leaves room: a name of 20 characters gets 12 blanks.
      // A name of 32 or more would touch its first key, hence the comma.
      line = line.size() < 32 ? pad(line, 32) : line + ", ";
      for (size_t k = 0; k < keys.size(); ++k) line += (k ? ", " : "") + keys[k];
    }
    buffer_append_line(list, line);
  }
  show_list(list);
  return TRUE;
}

// Lists the commands by answering the apropos prompt with nothing: the queued Enter ends it with
// PROMPT_EMPTY, which apropos does not take as an abort. Enter is queued after the drain so that
// it is not lost with older input.
int windows_help(int flags, int n) {
  drain_input(true);
  queue_key('\r');
  return apropos(flags, n);
}

int list_key_names(int flags, int n) {
  Buffer* list = list_buffer("*named_keys*");
  if (!list) return FALSE;
  for (int code = KEY_SPECIAL_FIRST; code <= KEY_SPECIAL_LAST; ++code) {
    if (code == KEXTEND || code == KREFRESH || code == KEXTENDMENU) continue;
    std::string name = key_name(code);
    if (name.empty() || name[0] == '0') continue;
    buffer_append_line(list, name);
  }
  show_list(list);
  return TRUE;
}

int velm_version(int flags, int n) {
  // The date and time are those of compiling this file, since the preprocessor puts them into the
  // string.
  echo_message("%s%s", {kVersionText, ", built " __DATE__ " at " __TIME__});
  return TRUE;
}

int describe_function(int flags, int n) {
  PromptState& ps = ed().prompt;
  std::string name;
  // With FF_RAND the name comes from the prompt state and nothing is asked; having no name there
  // is a quiet success.
  if (flags & FF_RAND) {
    name = ps.functionName;
    if (name.empty()) return TRUE;
  } else {
    int status = read_string_completing("Function: ", name, 128, COMPLETE_COMMAND | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
    if (status == PROMPT_ABORTED) return ABORT;
    if (status == PROMPT_EMPTY) return FALSE;
  }
  std::string path = ed().startup.programDir.empty() ? program_directory() : ed().startup.programDir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "quern.fun";
  Buffer* fun = buffer_find("*function list*", true);
  if (!fun) return FALSE;
  // The lines form a ring through headerLine, so a header that follows itself means an empty
  // buffer. The file is read only then; later calls search the lines already loaded.
  if (fun->headerLine->next == fun->headerLine) {
    int read = read_file_to_buffer(fun, path);
    if (read == FILE_NOT_FOUND) {
      echo_message("Can't find %s", {path});
      return FALSE;
    }
    if (read != FILE_OK) {
      // The function list is a dialog: it is told in a box.
      if (flags & FF_MENU)
        message_box(format_message("Can't load %s", {path}), false);
      else
        echo_message("Can't load %s", {path});
      return FALSE;
    }
    fun->flags |= BF_READONLY | BF_TEMPORARY;
    fun->stateFlags |= BF_INTERNAL;
  }
  if (!(flags & FF_RAND)) echo_message("Searching function list file...");
  Buffer* desc = buffer_find("*description*", true);
  if (!desc) {
    echo_message("Can't create description buffer.");
    return FALSE;
  }
  desc->flags &= static_cast<uint8_t>(~BF_CHANGED);
  buffer_empty_lines(desc);
  bool found = false;
  for (Line* lp = fun->headerLine->next; lp != fun->headerLine; lp = lp->next) {
    std::string text = line_string(lp);
    if (!found) {
      // The entry's first line starts with the name, followed by a blank,
      // a tab or the line end ("make" is not make-backup-files).
      if (text.compare(0, name.size(), name) != 0) continue;
      if (text.size() > name.size() && text[name.size()] != ' ' && text[name.size()] != '\t') continue;
      found = true;
    } else if (text.size() < 2 || (text[0] != ' ' && text[0] != '\t')) {
      // A description runs on while lines are indented and at least two characters long; a name in
      // column 0, an empty line or a lone blank ends it.
      break;
    }
    if (!buffer_append_line(desc, text)) {
      echo_message("Failed to add description line!");
      return FALSE;
    }
  }
  if (!found) {
    buffer_append_line(desc, name);
    buffer_append_line(desc, " is an undocumented function.");
  }
  desc->flags |= BF_READONLY;
  desc->stateFlags |= BF_INTERNAL;
  EditorWindow* wp = nullptr;
  // The description becomes the current buffer only if a window shows it, and window and buffer
  // change together.
  if (view_buffer_show(desc, &wp) == TRUE) {
    ed().text.curwp = wp;
    ed().text.curbp = desc;
  }
  echo_message("Done.");
  return TRUE;
}

}  // namespace quern
