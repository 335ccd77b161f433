// show-env and the variables it lists.
#include "startup/environment.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "display/window.h"
#include "display/display.h"
#include "display/window_lines.h"
#include "files/filename.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"
#include "minibuffer/prompt.h"
#include "startup/startup.h"

namespace quern {
namespace {

// Keeps four command settings taken from the process environment and shows them, with paths and
// the system version, in a read-only buffer. editor_variables loads the settings once into the
// startup state, environment_lines formats them and fill writes the lines. set_env changes the
// stored settings in a prompt loop and shows the list again after each change, while
// environment_refresh rewrites a visible list when its text no longer matches. Nothing here writes
// back to the process environment.
constexpr std::string_view ENV_BUFFER = "*environment*";
constexpr size_t VARIABLE_MAX = 512;

// The names are tried in order, and a variable that is set but empty counts as missing: an empty
// QNSHELL falls through to SHELL, then to the fallback.
std::string from_env(std::initializer_list<const char*> names, std::string_view fallback) {
  for (const char* name : names)
    if (const char* v = std::getenv(name); v && *v) return std::string(v).substr(0, VARIABLE_MAX);
  return std::string(fallback);
}

std::string exe_path() {
  std::string buf(4096, '\0');
  // readlink adds no terminating zero, so its return value is what sets the length; a failure (-1)
  // gives an empty path.
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return buf;
}

// "Linux Version: 6.8": the system's name and its release, major.minor.
std::string system_version() {
  utsname u{};
  if (uname(&u) != 0) return "System Version: unknown";
  int major = 0;
  int minor = 0;
  // A release such as "6.8.0-41-generic" gives 6 and 8; a number that does not parse stays 0.
  std::sscanf(u.release, "%d.%d", &major, &minor);
  return std::string(u.sysname) + " Version: " + std::to_string(major) + "." + std::to_string(minor);
}

std::vector<std::string> environment_lines() {
  const EditorVariables& v = editor_variables();
  const std::string& home = ed().startup.homeDir.empty() ? home_directory() : ed().startup.homeDir;
  return {
      "exe path:\t" + exe_path(),
      "cwd:\t\t" + current_directory_prefix(),
      "home:\t\t" + home,
      "",
      "QNMAKE\t\t" + v.make,
      "QNSHELL\t\t" + v.shell,
      "QNEXEC\t\t" + v.exec,
      "QNLOG\t\t" + (v.log.empty() ? std::string("<default>") : v.log),
      "",
      system_version(),
  };
}

bool holds(Buffer* bp, const std::vector<std::string>& lines) {
  Line* lp = bp->headerLine->next;
  for (const std::string& text : lines) {
    // The lines form a ring through headerLine, so meeting it early means the buffer is too short.
    // The return below catches a buffer with extra lines.
    if (lp == bp->headerLine || line_string(lp) != text) return false;
    lp = lp->next;
  }
  return lp == bp->headerLine;
}

// Fills the buffer; windows that show it keep their point's line number.
void fill(Buffer* bp, const std::vector<std::string>& lines) {
  struct Spot {
    EditorWindow* wp;
    int64_t line;
  };
  // Line numbers are noted before buffer_clear, because the windows' dotLine pointers refer to the
  // lines being replaced.
  std::vector<Spot> spots;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next)
    if (wp->buffer == bp) spots.push_back({wp, line_number(bp, wp->dotLine)});
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_READONLY));
  buffer_clear(0, bp);
  for (const std::string& text : lines) buffer_append_line(bp, text);
  bp->flags |= BF_READONLY;
  bp->stateFlags |= BF_INTERNAL;
  for (const Spot& s : spots) {
    s.wp->topLine = bp->headerLine->next;
    s.wp->dotLine = lines_down(bp, s.wp->topLine, static_cast<int>(std::clamp<int64_t>(s.line - 1, 0, 1 << 30)));
    s.wp->dotOffset = 0;
    s.wp->flags |= WF_HARD;
  }
}

}  // namespace

EditorVariables& editor_variables() {
  EditorVariables& v = ed().startup.vars;
  if (v.loaded) return v;
  v.loaded = true;
  v.make = from_env({"QNMAKE"}, "");
  // The value is cut to 511 characters before the space is added, so the result stays within
  // VARIABLE_MAX: "gmake" becomes "gmake ".
  v.make = v.make.empty() ? "make " : v.make.substr(0, VARIABLE_MAX - 1) + " ";
  v.shell = from_env({"QNSHELL", "SHELL"}, "/bin/sh");
  v.exec = from_env({"QNEXEC"}, "%s -c %s > %s");
  v.log = from_env({"QNLOG"}, "");
  return v;
}

int show_env(int flags, int n) {
  Buffer* bp = buffer_find(ENV_BUFFER, true);
  if (!bp) return FALSE;
  fill(bp, environment_lines());
  return view_buffer_show(bp);
}

namespace {

// The variable of an exact name, or null.
std::string* variable_named(std::string_view name) {
  // The table points into the editor's own state, so set_env changes the live setting through the
  // returned pointer.
  EditorVariables& v = editor_variables();
  struct Named {
    std::string_view name;
    std::string* value;
  };
  const Named table[] = {{"QNMAKE", &v.make}, {"QNSHELL", &v.shell}, {"QNEXEC", &v.exec}, {"QNLOG", &v.log}};
  for (const Named& n : table)
    if (n.name == name) return n.value;
  return nullptr;
}

// The end of set-env: the list is read-only again; an empty name is a
// normal way out.
int end_set_env(Buffer* bp, int promptStatus) {
  if (bp) bp->flags |= BF_READONLY;
  return promptStatus == PROMPT_ABORTED ? ABORT : TRUE;
}

}  // namespace

int set_env(int flags, int n) {
  if (show_env(flags, n) != TRUE) return FALSE;
  for (;;) {
    Buffer* bp = buffer_find(ENV_BUFFER, false);
    if (!bp) return FALSE;
    for (std::string_view text : {"", "You may reset QN variables.", ""}) buffer_append_line(bp, text);
    for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next)
      if (wp->buffer == bp) wp->flags |= WF_HARD;
    // Draws the list before the prompt starts waiting, so the user sees the names to choose from.
    update();
    std::string name;
    int status = read_string("Variable (Ctrl-g to exit): ", name, 128);
    if (status != PROMPT_ANSWERED || name.empty()) return end_set_env(bp, status);
    std::string* value = variable_named(name);
    if (!value) {
      // An evaluated line brings a fixed list of answers, so a wrong name ends the command instead
      // of asking again.
      if (flags & FF_EVAL) return end_set_env(bp, PROMPT_ABORTED);
      beep();
      continue;
    }
    std::string answer;
    status = read_string("Value: ", answer, 128);
    // An empty value is a value: QNLOG goes back to its default that way.
    if (status == PROMPT_ABORTED) return end_set_env(bp, status);
    *value = answer.substr(0, VARIABLE_MAX);
    if (show_env(flags, n) != TRUE) return FALSE;
  }
}

int set_yarrow(int flags, int n) {
  constexpr std::string_view format = "'More like Yarrow Velm' %sabled.";
  bool& yarrow = ed().dispatch.yarrow;
  // Without a count the user is asked; with one, 0 switches it off and any other number on.
  if (!(flags & FF_ARG)) return ask_enable(format, yarrow);
  yarrow = n != 0;
  echo_message(format, {yarrow ? "en" : "dis"});
  return TRUE;
}

void environment_refresh() {
  Buffer* bp = buffer_find(ENV_BUFFER, false);
  if (!bp || bp->windowCount <= 0) return;
  std::vector<std::string> lines = environment_lines();
  // Comparing first avoids a needless redraw and keeps the cursor column, which fill resets. Help
  // lines left by set_env count as a difference, so they go at the next refresh.
  if (!holds(bp, lines)) fill(bp, lines);
}

}  // namespace quern
