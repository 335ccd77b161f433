// The command line and the start-up sequence.
#include "startup/startup.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/buffer.h"
#include "core/editor.h"
#include "dispatch/keys.h"
#include "edit/motion.h"
#include "edit/print.h"
#include "files/filename.h"
#include "files/visit.h"
#include "frontend/input_queue.h"
#include "frontend/menu_bar.h"
#include "frontend/toolbar.h"
#include "minibuffer/echo.h"
#include "startup/environment.h"
#include "startup/eval.h"
#include "startup/profile.h"

namespace quern {

std::string home_directory() {
  for (const char* var : {"QNHOME", "HOME"})
    if (const char* v = std::getenv(var); v && *v) return v;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string program_directory() {
  std::string buf(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  size_t slash = buf.rfind('/');
  return slash == std::string::npos ? std::string() : buf.substr(0, slash + 1);
}

std::vector<int> startup_command_keys(const std::string& text) {
  std::vector<int> keys{KEY_META | 'x'};
  bool nameEnded = false;
  for (char c : text) {
    if (c == '"') continue;
    bool separator = c == '_' || c == ' ' || c == '\t';
    // Only the first separator ends the command name; later underscores are
    // part of the answer (file names use them).
    if (separator && !nameEnded) {
      keys.push_back('\r');
      nameEnded = true;
    } else if ((c == ' ' || c == '\t') && nameEnded) {
      keys.push_back(' ');
    } else {
      keys.push_back(static_cast<unsigned char>(c));
    }
  }
  keys.push_back('\r');
  return keys;
}

void startup_begin(const std::vector<std::string>& words) {
  StartupState& s = ed().startup;
  s.homeDir = home_directory();
  s.programDir = program_directory();
  editor_variables();
  load_settings();
  toolbar_start();
  menu_start();
  if (auto path = find_startup_file(s.homeDir, s.programDir)) load_and_eval_file(*path);

  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "/p" || w == "-p") {
      s.printMode = true;
    } else if (w == "/novideo" || w == "/nomouse" || w == "-nw" || w == "--batch") {
      // accepted; the front end was chosen already
    } else if (w == "-nolog" || w == "/nolog") {
      // No journal for the whole run, and the mode line says so.
      s.noJournal = true;
      ed().display.journalOff = true;
    } else if ((w == "-f" || w == "/f" || w == "-x" || w == "/x") && i + 1 < words.size()) {
      const std::string& text = words[++i];
      if (s.commands.size() >= STARTUP_COMMANDS_MAX) {
        message_box(format_message("Max -x/f commands reached, skipping [%s]\n", {text}), false);
        continue;
      }
      s.commands.push_back({w[1] == 'x', text});
    } else if (w.size() > 1 && w[0] == '+') {
      char* end = nullptr;
      long long n = std::strtoll(w.c_str() + 1, &end, 10);
      if (end && *end == '\0' && n > 0) s.gotoLine = n;
    } else if (s.files.size() >= STARTUP_FILES_MAX) {
      echo_message("Too many cmdline files!");
    } else {
      s.files.push_back(w);
    }
  }
  s.phase = 1;
  s.nextCommand = 0;
  // Before anything else: a journal left by a crash is looked at.
  s.pending = {"%-crash-check"};
}

namespace {

// A command-line word that is a pattern stands for the files it matches, in
// order; one that matches nothing is a new file.
bool expand_pattern(StartupState& s, const std::string& path) {
  if (!has_wildcards(path)) return false;
  std::vector<std::string> matches = match_files(path);
  if (matches.empty()) return false;
  for (std::string& m : matches) {
    if (s.files.size() >= STARTUP_FILES_MAX) break;
    s.files.push_back(std::move(m));
  }
  return true;
}

// Reads one command-line file. The list is taken from its end, so that the
// first file named is read last and is the one shown. While delay-file-read
// is in force, the others are only named and read when first shown.
void visit_next_startup_file(StartupState& s) {
  std::string path = expand_file_name(s.files.back());
  s.files.pop_back();
  if (expand_pattern(s, path)) return;
  bool firstNamed = s.files.empty();
  if (!s.readAtOnce && !firstNamed) {
    Buffer* bp = file_buffer(path);
    if (bp && bp->fileName.empty()) {
      bp->fileName = path;
      bp->stateFlags |= BF_DEFERRED;
    }
    return;
  }
  if (!s.readAtOnce) echo_message("Deferred file readin set...");
  visit_file(path, 0);
  if (!firstNamed) return;
  s.readAtOnce = true;
  // Once the files are in, the empty *scratch* buffer has served its turn.
  Buffer* scratch = buffer_find("*scratch*", false);
  if (scratch && scratch != ed().text.curbp && scratch->windowCount == 0 && !(scratch->flags & BF_CHANGED))
    buffer_remove(scratch);
}

}  // namespace

bool run_startup_step() {
  StartupState& s = ed().startup;
  if (s.phase >= 3) return false;
  if (input_pending()) return true;
  if (!s.pending.empty()) {
    // Run by name, as if chosen from a menu.
    queue_command(KEXTEND, s.pending.front());
    s.pending.erase(s.pending.begin());
    return true;
  }
  // Commands are fed as typed keys, one per pass, run-first ones before the
  // files and run-last ones after them.
  while (s.nextCommand < s.commands.size()) {
    const StartupCommand& c = s.commands[s.nextCommand++];
    if (c.runLast != (s.phase == 2)) continue;
    for (int k : startup_command_keys(c.text)) queue_key(k);
    s.commandFed = true;
    return true;
  }
  if (s.phase == 1) {
    if (!s.files.empty()) {
      visit_next_startup_file(s);
      return true;
    }
    s.phase = 2;
    s.nextCommand = 0;
    return true;
  }
  s.phase = 3;
  ed().text.startupFinished = true;
  if (s.printMode) {
    // Started only to print: every buffer goes to the printer, then the end.
    for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next)
      if (!(bp->flags & BF_TEMPORARY)) print_lines(bp, bp->headerLine->next, bp->headerLine->prev, false);
    ed().dispatch.quitFlag = 1;
    return false;
  }
  // "+N" moves the point of the buffer that ended up current, once.
  if (s.gotoLine > 0) {
    goto_line_number(s.gotoLine);
    s.gotoLine = -1;
  }
  return false;
}

}  // namespace quern
