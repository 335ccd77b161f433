// Saving the named keyboard macros to a file and loading them back. The file
// is outside input: every count, length and name is checked before use.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "dispatch/binding.h"
#include "dispatch/command_table.h"
#include "dispatch/loop.h"
#include "dispatch/macro.h"
#include "files/fileio.h"
#include "files/filename.h"
#include "files/safewrite.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

MacroState& ms() { return ed().macro; }

std::string default_macro_file() {
  if (!ms().lastFile.empty()) return ms().lastFile;
  std::string home = ed().startup.homeDir;
  if (!home.empty() && home.back() != '/') home += '/';
  return home + "wqrn.mac";
}

int ask_macro_file(std::string_view prompt, std::string& path) {
  set_prompt_default(default_macro_file(), false);
  int status = read_string_completing(prompt, path, 512, COMPLETE_FILE | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
  if (status == PROMPT_ANSWERED) path = expand_file_name(path);
  return status;
}

// The lines of the loaded file, without their line ends.
std::vector<std::string> buffer_lines(Buffer* bp) {
  std::vector<std::string> out;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) out.push_back(line_string(lp));
  return out;
}

bool parse_number(const std::string& s, long long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0';
}

// A command's name in the file: commands bound to keys without a name of
// their own (a closing bracket's) go by the internal name their binding uses.
std::string_view entry_name(CommandFn fn) {
  const std::string_view name = command_name(fn);
  return name.empty() ? unnamed_command_name(fn) : name;
}

// The command a name in the file stands for; null for none. The runner of
// queued commands reads its command from the input, never from a file.
CommandFn entry_command(const std::string& name) {
  if (CommandFn fn = command_by_name(name)) return fn;
  CommandFn fn = name.starts_with('~') ? unnamed_command(name) : nullptr;
  return fn == extended_key_runner ? nullptr : fn;
}

// Gives `name` a form no named macro has: asks once whether to replace the
// old one, else appends "<2>", "<3>", ...
bool unique_name(std::string& name, int& replaceAnswer) {
  auto& named = ms().named;
  auto exists = [&](const std::string& n) {
    for (const Macro& m : named)
      if (m.name == n) return true;
    return false;
  };
  if (!exists(name)) return true;
  if (replaceAnswer < 0) replaceAnswer = ask_y_or_n("Macro exists, replace");
  if (replaceAnswer == 1) {
    for (size_t i = 0; i < named.size(); ++i)
      if (named[i].name == name) named.erase(named.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  std::string stem = name.substr(0, 27);
  for (int k = 2; k <= 99; ++k) {
    std::string candidate = stem + "<" + std::to_string(k) + ">";
    if (!exists(candidate)) {
      name = candidate;
      return true;
    }
  }
  echo_message("Too many non-unique macro names!");
  return false;
}

}  // namespace

bool macro_valid(const Macro& m) {
  // The last entry is never played (it is end-kbd-macro, or the command that
  // failed and ended the definition).
  const auto& e = m.entries;
  if (e.size() > MACRO_ENTRIES_MAX) return false;
  for (size_t i = 0; i + 1 < e.size(); ++i) {
    if (!e[i].command) return false;
    if (e[i].command == universal_argument) {
      if (i + 2 >= e.size() || e[i + 1].command || !e[i + 2].command) return false;
      i += 2;
    }
  }
  return true;
}

int save_kbd_macros(int flags, int n) {
  if (ed().dispatch.macroDefining) {
    echo_message("Not inside macro definition.");
    return FALSE;
  }
  std::string path;
  int status = ask_macro_file("Write macros to file: ", path);
  if (status != PROMPT_ANSWERED) return status == PROMPT_ABORTED ? ABORT : FALSE;
  if (ms().named.empty()) {
    echo_message("%s to save", {"No named macros"});
    return FALSE;
  }
  // A text with a line break could not be read back: refuse before writing.
  for (const Macro& m : ms().named)
    for (const std::string& t : m.texts)
      if (t.find('\n') != std::string::npos) {
        echo_message("Macro %s holds a line break and cannot be saved", {m.name});
        return FALSE;
      }
  SafeWriter out;
  if (!out.open(path)) {
    echo_message("Unable to %s macro file [%s]", {"open", path});
    return FALSE;
  }
  for (const Macro& m : ms().named) {
    std::string block = "##!" + m.name + "\n" + std::to_string(m.entries.size()) + "\n";
    for (size_t i = 0; i + 1 < m.entries.size(); ++i) {
      const MacroEntry& e = m.entries[i];
      block += e.command ? std::string(entry_name(e.command)) : std::to_string(e.count);
      block += "\n";
    }
    block += std::to_string(m.texts.size()) + "\n";
    for (const std::string& t : m.texts) block += std::to_string(t.size()) + "\n" + t + " \n";
    if (!out.write(block)) return FALSE;
  }
  if (!out.commit()) return FALSE;
  ms().lastFile = path;
  return TRUE;
}

int load_kbd_macros(int flags, int n) {
  if (ed().dispatch.macroDefining) {
    echo_message("Not inside macro definition.");
    return FALSE;
  }
  std::string path;
  int status = ask_macro_file("Load macros from file: ", path);
  if (status != PROMPT_ANSWERED) return status == PROMPT_ABORTED ? ABORT : FALSE;
  Buffer* bp = buffer_find("*loaded-macros*", true);
  if (!bp) return FALSE;
  buffer_empty_lines(bp);
  bp->flags = BF_TEMPORARY;
  if (read_file_to_buffer(bp, path) != FILE_OK) {
    echo_message("Unable to %s macro file [%s]", {"open", path});
    return FALSE;
  }
  ms().lastFile = path;
  std::vector<std::string> lines = buffer_lines(bp);
  size_t at = 0;
  int loaded = 0;
  int replaceAnswer = -1;
  auto bad = [&](const char* why) {
    echo_message(why);
    beep();
    return loaded > 0 ? TRUE : FALSE;
  };
  while (at < lines.size()) {
    if (lines[at].empty() && at + 1 == lines.size()) break;  // the file's final line end
    if (lines[at].compare(0, 3, "##!") != 0) return bad("Invalid macro file!");
    Macro m;
    m.name = lines[at].substr(3, lines[at].find(' ', 3) == std::string::npos ? std::string::npos : lines[at].find(' ', 3) - 3);
    m.name = m.name.substr(0, 31);
    ++at;
    long long count = 0;
    if (at >= lines.size() || !parse_number(lines[at], count) || count <= 0 ||
        count >= static_cast<long long>(MACRO_ENTRIES_MAX))
      return bad("Invalid macro file!");
    ++at;
    for (long long i = 0; i + 1 < count; ++i, ++at) {
      if (at >= lines.size()) return bad("Invalid macro file!");
      bool afterArgument = !m.entries.empty() && m.entries.back().command == universal_argument;
      long long v = 0;
      if (afterArgument && parse_number(lines[at], v)) {
        m.entries.push_back({nullptr, clamp_arg(v)});
      } else {
        CommandFn fn = entry_command(lines[at]);
        m.entries.push_back({fn ? fn : keyboard_quit, 0});
      }
    }
    // An argument needs its count and its command before the end.
    if (!m.entries.empty() && (!m.entries.back().command || m.entries.back().command == universal_argument))
      return bad("Invalid macro file!");
    m.entries.push_back({end_kbd_macro, 0});
    long long texts = 0;
    if (at >= lines.size() || !parse_number(lines[at], texts) || texts < 0) return bad("Invalid macro file!");
    ++at;
    for (long long i = 0; i < texts; ++i) {
      long long len = 0;
      if (at + 1 >= lines.size() || !parse_number(lines[at], len) || len < 0) return bad("Invalid macro file!");
      if (len > LINE_MAX_BYTES) return bad("Line is too large for this CPU architecture!");
      const std::string& text = lines[at + 1];
      if (static_cast<size_t>(len) > text.size()) return bad("Invalid macro file!");
      m.texts.push_back(text.substr(0, static_cast<size_t>(len)));
      at += 2;
    }
    if (!macro_valid(m)) return bad("Invalid macro file!");
    if (!unique_name(m.name, replaceAnswer)) break;
    ms().named.push_back(std::move(m));
    ++loaded;
  }
  echo_message("Loaded %d macros.", {loaded});
  return TRUE;
}

}  // namespace quern
