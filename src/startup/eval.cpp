// The command evaluator.
#include "startup/eval.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "dispatch/binding.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "display/display.h"
#include "display/window.h"
#include "files/fileio.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// Runs editor commands written as text, one to a line. eval_line has prepare cut comments and
// platform conditionals, has tokenize split the rest, and then either binds keys through
// eval_binding or calls the named command with its remaining words queued as answers to prompts.
// eval_buffer feeds it a buffer line by line and gathers failed lines in an error buffer;
// load_and_eval_file first reads a file into a scratch buffer. answers_begin and answers_end must
// enclose the command call, and eval_line refuses to start while answers come from the queue or a
// macro is being defined.
struct PlatformWord {
  std::string_view word;
  bool (*holds)();
};

bool never() { return false; }
bool always() { return true; }
// X11 is decided when the line is evaluated, by the front end in use, so one startup file can
// serve both kinds.
bool window_front_end() { return ed().fe().is_windowed(); }

// In table order; the first that matches decides.
constexpr PlatformWord kPlatformWords[] = {
    {"DOS", never}, {"Win3", never}, {"WinNT", never}, {"X11", window_front_end}, {"Unix", always},
};

struct Token {
  std::string text;
  bool quoted = false;
};

// Cuts the comment and applies a platform conditional. Returns false when
// the line is to be skipped.
bool prepare(std::string_view in, std::string& out) {
  out.assign(in);
  // Whichever comes first decides: a semicolon or the letters "if". This runs before tokenize, so
  // quotes do not shield a semicolon.
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == ';') {
      out.resize(i);
      return true;
    }
    if ((out[i] == 'i' || out[i] == 'I') && i + 1 < out.size() && (out[i + 1] == 'f' || out[i + 1] == 'F')) {
      size_t j = i + 2;
      while (j < out.size() && (out[j] == ' ' || out[j] == '\t')) ++j;
      bool negate = j < out.size() && out[j] == '!';
      if (negate) ++j;
      for (const PlatformWord& p : kPlatformWords) {
        // The comparison is case-sensitive. j may equal the length here, which compare accepts;
        // the empty rest then matches no word.
        if (out.compare(j, p.word.size(), p.word) != 0) continue;
        // Without a window, "if X11 cmd" has holds false and negate false, so the line is skipped;
        // "if !X11 cmd" has false against true and goes on.
        if (p.holds() == negate) return false;
        // Everything up to and including the platform word goes, which leaves " cmd" for tokenize.
        out.erase(0, j + p.word.size());
        // The rest may still hold a comment.
        size_t semi = out.find(';');
        if (semi != std::string::npos) out.resize(semi);
        return true;
      }
      // No platform word: the line stands as written; a later ";" still cuts it.
      size_t semi = out.find(';', i);
      if (semi != std::string::npos) out.resize(semi);
      return true;
    }
  }
  return true;
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  size_t i = 0;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '(' || c == ')'; };
  while (i < s.size()) {
    if (separator(s[i])) {
      ++i;
      continue;
    }
    Token t;
    if (s[i] == '"') {
      // The text ends at the first quote without a backslash before it, and backslashes stay in
      // for parse_key_string. With no closing quote the token takes the rest of the line, and i
      // ends past the end, which stops the loop.
      size_t j = i + 1;
      while (j < s.size() && !(s[j] == '"' && s[j - 1] != '\\')) ++j;
      t.text = std::string(s.substr(i + 1, j - i - 1));
      t.quoted = true;
      i = j + 1;
    } else {
      size_t j = i;
      while (j < s.size() && !separator(s[j])) ++j;
      t.text = std::string(s.substr(i, j - i));
      i = j;
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// The characters an answer token stands for.
std::string answer_text(const Token& t) {
  // A bare token has at least one character, because tokenize starts it on a non-separator; that
  // makes text[0] valid. A leading apostrophe is dropped: 'abc gives abc.
  if (!t.quoted) return t.text[0] == '\'' ? t.text.substr(1) : t.text;
  std::string out;
  for (int code : parse_key_string(t.text)) out += static_cast<char>(code & 0xFF);
  return out;
}

bool is_binding_form(std::string_view name) {
  return name == "global-set-key" || name == "local-set-key" || name == "global-unset-key" ||
         name == "local-unset-key" || name == "define-key";
}

int eval_binding(std::string_view name, const std::vector<Token>& args) {
  KeyMaps& maps = ed().dispatch.maps;
  // Index of the key argument: 1 for define-key, whose first argument is the mode name, and 0 for
  // the other forms.
  size_t at = 0;
  KeyMap* map;
  if (name == "define-key") {
    if (args.empty()) return echo_message("Bad args to set key"), FALSE;
    Mode* mode = map_find(maps, answer_text(args[0]));
    if (!mode) return echo_message("No such mode: %s", {answer_text(args[0])}), FALSE;
    map = mode->map;
    at = 1;
  } else if (name.substr(0, 6) == "global") {
    map = maps.table[MAP_FUNDAMENTAL].map;
  } else {
    Buffer* bp = ed().text.curbp;
    // modeCount is itself the index of the last mode, not one past it, so a count of 0 still picks
    // a mode.
    map = bp->modes[bp->modeCount]->map;
  }
  if (at >= args.size()) return echo_message("Bad args to set key"), FALSE;
  // A quoted argument goes through the key-string parser; a bare one is taken byte by byte, so ab
  // means the key a followed by b.
  std::vector<int> keys = args[at].quoted ? parse_key_string(args[at].text) : std::vector<int>{};
  if (!args[at].quoted)
    for (unsigned char c : args[at].text) keys.push_back(c);
  if (keys.empty()) return echo_message("Bad args to set key"), FALSE;
  if (keys.size() > EVAL_KEYS_MAX) return FALSE;
  bool unset = name.find("unset") != std::string_view::npos;
  // The unset forms pass an empty command name and therefore need no argument after the keys.
  if (unset) return bind_keys_by_name(map, "", keys);
  if (at + 1 >= args.size()) return echo_message("Bad line for bind"), FALSE;
  return bind_keys_by_name(map, answer_text(args[at + 1]), keys);
}

}  // namespace

int eval_line(std::string_view text) {
  DispatchState& d = ed().dispatch;
  if (d.macroDefining || ed().echo.answersFromQueue) {
    echo_message("Not inside macro definition.");
    return FALSE;
  }
  std::string line;
  // A line skipped by its conditional counts as success, as does a blank or comment line below, so
  // eval_buffer does not report it.
  if (!prepare(text, line)) return TRUE;
  std::vector<Token> tokens = tokenize(line);
  if (tokens.empty()) return TRUE;
  const std::string& name = tokens[0].text;
  CommandFn cmd = command_by_name(name);
  if (!cmd && !is_binding_form(name)) {
    echo_message("Unknown function: %s", {name});
    return FALSE;
  }
  std::vector<Token> args(tokens.begin() + 1, tokens.end());
  if (is_binding_form(name)) return eval_binding(name, args);

  int flags = FF_EVAL;
  int count = 1;
  size_t first = 0;
  if (!args.empty() && !args[0].quoted && !args[0].text.empty() &&
      (std::isdigit(static_cast<unsigned char>(args[0].text[0])) || args[0].text[0] == '-')) {
    count = clamp_arg(std::strtoll(args[0].text.c_str(), nullptr, 10));
    flags |= FF_ARG;
    first = 1;
  }
  std::vector<std::string> answers;
  for (size_t i = first; i < args.size(); ++i) answers.push_back(answer_text(args[i]));
  // This guard lives until the function returns, so it covers the whole run of the command.
  PromptDefaultsOff noDefaults;
  answers_begin(answers);
  int status = cmd(flags, count);
  answers_end();
  return status;
}

int eval_buffer(Buffer* bp) {
  Buffer* errors = nullptr;
  int64_t number = 0;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) {
    ++number;
    if (static_cast<size_t>(lp->used) > EVAL_LINE_MAX) {
      echo_message("Line too long.");
      return FALSE;
    }
    if (lp->used <= 1) continue;
    // The text is copied before the command runs, and the same copy goes into the error list
    // afterwards.
    std::string text = line_string(lp);
    int status = eval_line(text);
    if (status == TRUE) continue;
    beep();
    bool firstError = errors == nullptr;
    if (firstError) {
      // The error buffer is fetched at the first failure and emptied of an earlier run's lines;
      // later failures are appended to it.
      errors = buffer_find("*eval error*", true);
      if (!errors) return FALSE;
      errors->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_READONLY));
      buffer_empty_lines(errors);
      buffer_append_line(errors, "Eval buffer errors:");
      buffer_append_line(errors, " ");
    }
    buffer_append_line(errors, format_message("Line %ld: ", {static_cast<long long>(number)}) + text);
    if (firstError) {
      popup_buffer(errors, true, false);
      update();
    }
    std::string question = format_message("%s command encountered; continue", {status == ABORT ? "Illegal" : "Confusing"});
    // Any reply but yes stops the loop, yet the function still returns TRUE, since the failed
    // lines have been reported.
    if (ask_y_or_n(question) != 1) break;
  }
  if (errors) {
    errors->flags = static_cast<uint8_t>((errors->flags & ~(BF_CHANGED | BF_BACKUP)) | BF_READONLY);
    errors->stateFlags |= BF_INTERNAL;
  }
  echo_clear();
  return TRUE;
}

int load_and_eval_file(std::string_view path) {
  // A scratch buffer of its own, so that a file being edited is not disturbed.
  Buffer* bp = nullptr;
  for (int i = 0; !bp; ++i) {
    // The number goes before the path and rises until the name is free: "0a.st", then "1a.st".
    std::string name = std::to_string(i) + std::string(path);
    if (!buffer_find(name, false)) bp = buffer_find(name, true);
  }
  bp->flags |= BF_TEMPORARY;
  int status = TRUE;
  if (read_file_to_buffer(bp, path) == FILE_OK) status = eval_buffer(bp);
  return status;
}

std::optional<std::string> find_startup_file(std::string_view home, std::string_view programDir) {
  static constexpr std::string_view name = "quern.st";
  auto candidate = [](std::string_view dir) {
    std::string p(dir);
    if (!p.empty() && p.back() != '/') p += '/';
    return p + std::string(name);
  };
  for (std::string_view dir : {home, programDir}) {
    if (dir.empty()) continue;
    std::string path = candidate(dir);
    struct stat st {};
    // A missing or non-regular file lets the search go on to the program directory, whereas a file
    // refused by the owner or mode test ends it.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Someone else's file, or one others may change, must not run commands.
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
      echo_message("Startup file %s skipped: not owned by you or writable by others", {path});
      return std::nullopt;
    }
    return path;
  }
  return std::nullopt;
}

int eval_expression(int flags, int n) {
  std::string text;
  int status = read_string("Eval: ", text, 256);
  if (status == PROMPT_ABORTED) return ABORT;
  if (status == PROMPT_EMPTY) return FALSE;
  return eval_line(text);
}

int load_buffer(int flags, int n) { return eval_buffer(ed().text.curbp) == ABORT ? ABORT : TRUE; }

int load_file(int flags, int n) {
  // An evaluated line carries FF_EVAL, so a file being loaded cannot load another one this way.
  if (flags & FF_EVAL) return ABORT;
  std::string path;
  int status = read_string_completing("Load file: ", path, 512, COMPLETE_FILE | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
  if (status == PROMPT_ABORTED) return ABORT;
  if (status == PROMPT_EMPTY) return FALSE;
  return load_and_eval_file(path);
}

}  // namespace quern
