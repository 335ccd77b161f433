// Reading answers on the echo line.
#include "minibuffer/prompt.h"

#include <algorithm>
#include <climits>

#include "core/charclass.h"
#include "core/editor.h"
#include "dispatch/command_table.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "dispatch/macro.h"
#include "display/charset.h"
#include "display/display.h"
#include "edit/clipboard.h"
#include "frontend/input_queue.h"
#include "minibuffer/completion.h"
#include "minibuffer/file_completion.h"

namespace quern {
namespace {

PromptState& ps() { return ed().prompt; }

// One prompt being edited.
struct Prompt {
  std::string text;    // the formatted prompt
  std::string answer;
  size_t cursor = 0;
  size_t limit = 0;    // the answer holds fewer than this many characters + 1
  int flags = 0;
  int firstShown = 0;

  void redraw() {
    int cols = ed().fe().cols();
    // Columns, not bytes: a wide character takes two.
    int d = static_cast<int>(std::min<int64_t>(text_columns(text + answer.substr(0, cursor)), INT32_MAX));
    if (d < cols - 1)
      firstShown = 0;
    else if (d - firstShown >= cols - 1)
      firstShown = d - cols / 2;
    echo_prompt_line(text + answer, firstShown, static_cast<int>(text.size() + cursor));
  }

  // Inserts a typed key: a byte, or a character's bytes in the text's
  // character set.
  void insert(int key) {
    std::string bytes;
    if (!typed_char_bytes(key, bytes) || answer.size() + bytes.size() + 1 >= limit) {
      beep();
      return;
    }
    answer.insert(cursor, bytes);
    cursor += bytes.size();
  }
  void left() {
    if (cursor > 0) cursor = text_prev(answer, cursor);
  }
  void right() {
    if (cursor < answer.size()) cursor = text_next(answer, cursor);
  }

  void delete_word_before() {
    size_t i = cursor;
    while (i > 0 && !is_word(static_cast<unsigned char>(answer[i - 1]))) --i;
    while (i > 0 && is_word(static_cast<unsigned char>(answer[i - 1]))) --i;
    answer.erase(i, cursor - i);
    cursor = i;
  }
};

bool completes(int flags) {
  return flags & (COMPLETE_COMMAND | COMPLETE_BUFFER | COMPLETE_FILE | COMPLETE_MACRO | COMPLETE_ABBREV);
}

// Shows a note after the answer for a moment, then the answer alone again.
void show_note(Prompt& p, std::string_view note) {
  update_changed_windows();
  echo_note(note);
  echo_prompt_line(p.text + p.answer + std::string(note), p.firstShown,
                   static_cast<int>(p.text.size() + p.answer.size()));
  if (!input_pending()) ed().fe().wait_input(200);
  p.redraw();
}

// Appends completed characters, within the answer's size.
void append_completion(Prompt& p, const std::string& added) {
  size_t room = p.limit > 2 ? p.limit - 2 : 0;
  for (char ch : added) {
    if (p.answer.size() >= room) {
      message_box("Echo line overflow!", false);
      break;
    }
    p.answer += ch;
  }
  p.cursor = p.answer.size();
}

void complete_file_name(Prompt& p, int key) {
  FileCompletion c = complete_file(p.answer, key);
  if (c.embeddedSpace) {
    beep();
    echo_note("Can't autocomplete with embedded spaces!");
    echo_flash("Can't autocomplete with embedded spaces!");
    if (!input_pending()) ed().fe().wait_input(500);
    p.redraw();
    return;
  }
  append_completion(p, c.added);
  p.redraw();
  if (c.names.size() > 1) {
    echo_note("Making completion list...");
    fill_file_completions(c, key);
    show_completion_list();
  }
  // Completion goes on inside the one directory found, before any key
  // typed after the Tab.
  if (c.continueInside) key_unread('\t');
  if (c.result == CompletionResult::NoMatch) show_note(p, "[No Match!]");
}

// Completion on Space, Tab or Enter. Returns true when Enter may accept.
bool complete(Prompt& p, int key) {
  if (p.flags & COMPLETE_FILE) {
    complete_file_name(p, key);
    return false;
  }
  Completion c = p.flags & COMPLETE_COMMAND   ? complete_command(p.answer, key)
                 : p.flags & COMPLETE_BUFFER  ? complete_buffer(p.answer, key)
                 : p.flags & COMPLETE_ABBREV  ? complete_abbrev(p.answer)
                                              : Completion{CompletionResult::NoMatch, {}};
  if (!(p.flags & (COMPLETE_COMMAND | COMPLETE_BUFFER | COMPLETE_ABBREV))) return key == '\r' || key == '\n';
  if (!c.added.empty()) {
    append_completion(p, c.added);
    if (completion_list_shown()) show_completions(p.answer, p.flags);
    p.redraw();
  }
  switch (c.result) {
    case CompletionResult::NoMatch:
      show_note(p, "[No Match!]");
      return false;
    case CompletionResult::Ambiguous:
      show_completions(p.answer, p.flags);
      show_note(p, " [Ambiguous]");
      return false;
    case CompletionResult::Added:
    case CompletionResult::Exact:
      return true;
  }
  return false;
}

// True when the queued command after its key (already taken) is a paste
// from the clipboard: the menu's or toolbar's yank-from-clipboard, or a
// click of the right button. Such a command is taken from the queue.
bool take_queued_paste() {
  std::deque<int>& q = ed().queues.input;
  auto starts = [&](std::string_view words) {
    if (q.size() < words.size()) return false;
    for (size_t i = 0; i < words.size(); ++i)
      if (q[i] != static_cast<unsigned char>(words[i])) return false;
    return true;
  };
  // The wake-up of a terminal's paste (an empty queued command).
  if (ps().hasPasted && starts(" ")) {
    q.erase(q.begin());
    return true;
  }
  if (starts("yank-from-clipboard ")) {
    q.erase(q.begin(), q.begin() + 20);
    return true;
  }
  for (std::string_view click : {"%-mouse r ", "%-mouse cr "}) {
    if (!starts(click)) continue;
    // The event word and its cell.
    auto end = std::find(q.begin() + static_cast<long>(click.size()), q.end(), ' ');
    q.erase(q.begin(), end == q.end() ? end : end + 1);
    return true;
  }
  return false;
}

// The first line of a terminal's paste, else of the clipboard, goes into
// the answer as if typed.
void paste_into(Prompt& p) {
  std::string text;
  PromptState& s = ps();
  int status;
  if (s.hasPasted) {
    s.hasPasted = false;
    if (s.pastedUtf8) {
      status = prompt_line_from_utf8(s.pasted, text);
    } else {
      text = clipboard_prompt_line(s.pasted);
      status = TRUE;
    }
    s.pasted.clear();
  } else {
    status = clipboard_text_for_prompt(text);
  }
  if (status != TRUE) {
    beep();
    return;
  }
  for (unsigned char c : text) {
    if (p.answer.size() + 2 >= p.limit) {  // as full as insert() lets it be
      beep();
      break;
    }
    p.insert(c);
  }
}

}  // namespace

void prompt_paste(std::string_view text, bool fromUtf8) {
  PromptState& s = ps();
  s.pasted.assign(text.substr(0, std::min(text.size(), text.find_first_of("\r\n"))));
  s.hasPasted = true;
  s.pastedUtf8 = fromUtf8;
  // An empty queued command wakes the prompt; should the prompt end first,
  // it is a pass of the command loop that does nothing.
  queue_command(KEXTEND, "");
}

void set_prompt_default(std::string_view text, bool cursorAtStart) {
  PromptState& s = ps();
  s.defaultAnswer = std::string(text.substr(0, 512));
  s.hasDefault = true;
  s.defaultAtStart = cursorAtStart;
}

PromptDefaultsOff::PromptDefaultsOff(bool off) : off_(off), saved_(ps().defaultsAllowed) {
  if (off_) ps().defaultsAllowed = false;
}

PromptDefaultsOff::~PromptDefaultsOff() {
  if (!off_) return;
  ps().defaultsAllowed = saved_;
  ps().hasDefault = false;
}

void answers_begin(const std::vector<std::string>& answers) {
  PromptState& s = ps();
  s.answers = answers;
  s.nextAnswer = 0;
  ed().echo.answersFromQueue = true;
}

void answers_end() {
  ps().answers.clear();
  ps().nextAnswer = 0;
  ed().echo.answersFromQueue = false;
}

bool answer_take_queued(std::string& out) {
  PromptState& s = ps();
  if (!ed().echo.answersFromQueue) return false;
  // The empty entry after the last answer, then round again.
  out = s.nextAnswer < s.answers.size() ? s.answers[s.nextAnswer] : std::string();
  s.nextAnswer = s.nextAnswer >= s.answers.size() ? 0 : s.nextAnswer + 1;
  return true;
}

int read_string(std::string_view prompt, std::string& answer, int size, std::initializer_list<MsgArg> args) {
  return read_string_completing(prompt, answer, size, PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME, args);
}

int read_string_completing(std::string_view prompt, std::string& answer, int size, int flags,
                           std::initializer_list<MsgArg> args) {
  PromptState& s = ps();
  DispatchState& d = ed().dispatch;
  size_t limit = size > 0 ? static_cast<size_t>(size) : 0;
  if (answer_take_queued(answer)) {
    // A queued answer never holds more than the prompt could take.
    if (limit >= 2 && answer.size() > limit - 2) answer.resize(limit - 2);
    return PROMPT_ANSWERED;
  }

  Prompt p;
  p.text = format_message(prompt, args);
  p.limit = limit;
  p.flags = flags;
  s.attempts = 0;
  d.promptActive = true;
  if (s.hasDefault && s.defaultsAllowed) {
    p.answer = s.defaultAnswer;
    if (limit >= 2 && p.answer.size() > limit - 2) p.answer.resize(limit - 2);
    p.cursor = s.defaultAtStart ? 0 : p.answer.size();
  }
  s.hasDefault = false;

  // A list left by an earlier prompt gets its mode line rebuilt.
  if (EditorWindow* list = completion_window()) list->flags |= WF_MODE;

  bool filePrompt = flags & COMPLETE_FILE;
  auto finish = [&](int status) {
    // The list, when it stays, is an ordinary window again.
    if (EditorWindow* list = completion_window()) {
      list->hasModeLineTitle = false;
      list->flags |= WF_MODE;
    }
    d.promptActive = false;
    // A paste that came too late for this prompt goes nowhere.
    s.hasPasted = false;
    s.pasted.clear();
    if (status == PROMPT_ABORTED) return status;
    if (filePrompt) std::replace(p.answer.begin(), p.answer.end(), '`', ' ');
    answer = p.answer;
    macro_record_answer(answer);
    return answer.empty() ? PROMPT_EMPTY : PROMPT_ANSWERED;
  };
  if (filePrompt && s.hasPresetFileAnswer) {
    p.answer = s.presetFileAnswer;
    s.hasPresetFileAnswer = false;
    p.redraw();
    return finish(PROMPT_ANSWERED);
  }

  for (;;) {
    // A list or pop-up shown since the last key is drawn before the wait.
    update_changed_windows();
    p.redraw();
    int key = key_read(false);
    if (filePrompt && key == 0) key = ' ';
    if (!filePrompt && key == 0) key = CTRL('G');
    if (!filePrompt && key == KEY_ESC) {
      key = key_read(false);
      if (!is_queued_command_key(key)) {
        // ESC and the next key make one Meta key, which runs after the prompt.
        if (is_char_key(key)) {
          put_back(KEY_ESC);
          put_back(key);
        } else {
          put_back(key | KEY_META);
        }
        drain_input(false);
        continue;
      }
    }
    if (key == CTRL('Q') || key == KEY_C_BACKSLASH || key == 0x1C) {
      int literal = key_read(false);
      if (!is_queued_command_key(literal)) {
        if (literal < 0x100 || is_char_key(literal)) p.insert(literal); else beep();
        continue;
      }
      key = literal;
    }
    if (is_queued_command_key(key) && take_queued_paste()) {
      paste_into(p);
      continue;
    }
    if (is_queued_command_key(key)) {
      // A command queued from a menu: drop the prompt, run it afterwards.
      put_back(key);
      drain_input(false);
      key = CTRL('G');
    }
    if ((key == ' ' || key == '\t') && completes(flags)) {
      complete(p, key);
      continue;
    }
    switch (key) {
      case CTRL('A'): case KEY_HOME: p.cursor = 0; break;
      case CTRL('E'): case KEY_END: p.cursor = p.answer.size(); break;
      case CTRL('B'): case KEY_LEFT: p.left(); break;
      case CTRL('F'): case KEY_RIGHT: p.right(); break;
      case CTRL('D'): case KEY_DELETE:
        if (p.cursor < p.answer.size())
          p.answer.erase(p.cursor, text_next(p.answer, p.cursor) - p.cursor);
        else
          beep();
        break;
      case KEY_BACKSPACE: case CTRL('H'): case 0x7F:
        if (p.cursor > 0) {
          size_t from = text_prev(p.answer, p.cursor);
          p.answer.erase(from, p.cursor - from);
          p.cursor = from;
        }
        break;
      case CTRL('K'): p.answer.erase(p.cursor); break;
      case CTRL('U'): case CTRL('X'):
        p.answer.erase(0, p.cursor);
        p.cursor = 0;
        break;
      case CTRL('W'): p.delete_word_before(); break;
      case CTRL('N'): case KEY_DOWN:
      case CTRL('P'): case KEY_UP:
        if (!scroll_completions(key == CTRL('N') || key == KEY_DOWN ? 1 : -1)) beep();
        break;
      case CTRL('G'):
        echo_prompt_line(p.text + p.answer + "^G", p.firstShown, static_cast<int>(p.text.size() + p.answer.size()));
        keyboard_quit(0, 1);
        return finish(PROMPT_ABORTED);
      case '\r': case '\n':
        if ((flags & COMPLETE_COMMAND) && !complete(p, '\r')) {
          p.cursor = p.answer.size();
          break;
        }
        return finish(PROMPT_ANSWERED);
      case KREFRESH: echo_garbage(); break;
      default:
        if (key < 0x100 || is_char_key(key)) p.insert(key); else beep();
    }
  }
}

}  // namespace quern
