// The echo line: formatting and showing messages, questions and the bell.
#include "minibuffer/echo.h"

#include <algorithm>
#include <cstdlib>

#include "core/editor.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "dispatch/macro.h"
#include "display/display.h"
#include "files/autosave.h"
#include "minibuffer/prompt.h"
#include "frontend/input_queue.h"

namespace quern {
namespace {

constexpr size_t ECHO_TEXT_MAX = 512;
constexpr size_t QUIET_TEXT_MAX = 512;
constexpr size_t ANSWER_WORD_MAX = 64;

EchoState& echo() { return ed().echo; }

int echo_row() { return std::max(ed().fe().rows(), 1) - 1; }
int echo_cols() { return ed().fe().cols(); }

void append_octal(std::string& out, int64_t v) {
  auto u = static_cast<uint16_t>(v);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + (u & 7)));
    u = static_cast<uint16_t>(u >> 3);
  } while (u);
  out += digits;
}

// How a character looks on the echo line.
void append_visible(std::string& out, char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c == '`') {
    out += ' ';
  } else if (c < 0x20) {
    out += '^';
    out += static_cast<char>(c ^ 0x40);
  } else {
    out += ch;
  }
}

std::string visible(std::string_view s) {
  std::string out;
  for (char ch : s) append_visible(out, ch);
  return out;
}

// Draws `text` on the echo row from its column `skip` on; the last column
// is never written.
void draw_row(std::string_view text, int64_t skip = 0) {
  FrontEnd& fe = ed().fe();
  int limit = std::max(echo_cols() - 1, 0);
  std::vector<Cell> cells;
  text_cells(text, COLOR_ECHO, std::max<int64_t>(skip, 0), limit, cells);
  int row = echo_row();
  if (!cells.empty()) fe.draw_cells(row, 0, cells);
  fe.erase_to_eol(row, static_cast<int>(cells.size()), COLOR_TEXT);
  fe.flush();
  echo().shown = std::string(text);
  echo().shownSkip = skip;
}

// Shows a finished message: collected in quiet mode, drawn otherwise.
void show(const std::string& formatted) {
  EchoState& e = echo();
  std::string text = visible(formatted);
  if (text.size() > ECHO_TEXT_MAX) text.resize(ECHO_TEXT_MAX);
  e.messages.push_back(text);
  e.text = text;
  e.garbaged = true;
  if (e.quiet) {
    e.quietText += text;
    if (e.quietText.size() > QUIET_TEXT_MAX) e.quietText.resize(QUIET_TEXT_MAX);
    std::string collected = std::move(e.quietText);
    e.quietText.clear();
    echo_flash(collected);
  } else {
    draw_row(e.text);
    e.garbaged = false;
  }
  ed().dispatch.echoState = 1;
}

}  // namespace

std::string format_message(std::string_view format, std::initializer_list<MsgArg> args) {
  std::string out;
  auto next = args.begin();
  auto take = [&]() -> const MsgArg* { return next == args.end() ? nullptr : &*next++; };
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    char d = format[++i];
    if (d == 'l') {
      if (i + 1 < format.size() && format[i + 1] == 'd') {
        ++i;
        if (const MsgArg* a = take()) out += std::to_string(a->number);
      } else if (i + 1 < format.size()) {
        out += format[++i];
      }
      continue;
    }
    switch (d) {
      case 'd':
        // Columns and sizes are no longer 16-bit: a wider value is shown
        // whole rather than wrapped.
        if (const MsgArg* a = take()) out += std::to_string(a->number);
        break;
      case 'o':
        if (const MsgArg* a = take()) append_octal(out, a->number);
        break;
      case 's':
        if (const MsgArg* a = take()) out += a->kind == MsgArg::Text ? std::string(a->text) : std::to_string(a->number);
        break;
      case 'c':
        if (const MsgArg* a = take()) out += key_name(static_cast<int>(a->number));
        break;
      case 'k': {
        const DispatchState& ds = ed().dispatch;
        for (int k = 0; k < ds.keySeqCount; ++k) {
          if (k) out += ' ';
          out += key_name(ds.keySeq[k]);
        }
        break;
      }
      default:
        out += d;
    }
  }
  return out;
}

void echo_message(std::string_view format, std::initializer_list<MsgArg> args) {
  if (echo().answersFromQueue) return;
  show(format_message(format, args));
}

void echo_message_quiet(std::string_view format, std::initializer_list<MsgArg> args) {
  EchoState& e = echo();
  bool wasQuiet = e.quiet;
  e.quiet = true;
  echo_message(format, args);
  e.quiet = wasQuiet;
}

void echo_text(std::string_view text) {
  if (echo().answersFromQueue) return;
  show(std::string(text));
}

void echo_flash(std::string_view text) {
  EchoState& e = echo();
  if (e.exiting || text.empty()) return;
  std::string shown = visible(text);
  if (!e.quiet) e.messages.push_back(shown);
  draw_row(shown);
  // The echo text stays as it was; the next redraw compares against the flash.
}

void echo_clear() {
  EchoState& e = echo();
  ed().dispatch.echoState = 0;
  if (e.quiet) {
    e.quietText.clear();
    return;
  }
  e.text.clear();
  draw_row("");
}

void echo_prompt_line(std::string_view text, int first, int caret) {
  EchoState& e = echo();
  e.text = visible(text);
  e.garbaged = true;
  echo_redraw(first);
  // The caret counts display columns: a control character takes two, a wide
  // character two.
  size_t upto = static_cast<size_t>(std::clamp(caret, 0, static_cast<int>(text.size())));
  int64_t col = text_columns(visible(text.substr(0, upto))) - first;
  ed().fe().place_caret(echo_row(), static_cast<int>(std::max<int64_t>(col, 0)));
  ed().fe().flush();
}

void echo_note(std::string_view text) { echo().messages.emplace_back(text); }

void echo_garbage() { echo().garbaged = true; }

void echo_redraw(int first) {
  EchoState& e = echo();
  if (e.quiet) return;
  int64_t skip = std::max(first, 0);
  if (!e.garbaged && e.text == e.shown && skip == e.shownSkip) return;
  draw_row(e.text, skip);
  e.garbaged = false;
}

void beep() {
  EchoState& e = echo();
  ++e.beeps;
  if (e.visibleBell)
    ed().fe().visible_bell();
  else
    ed().fe().beep();
}

int ask_char(std::string_view prompt, int low, int high, bool beepOnBad) {
  EchoState& e = echo();
  DispatchState& d = ed().dispatch;
  if (e.answersFromQueue) return 0;
  d.promptActive = true;
  update_changed_windows();
  echo_text(prompt);
  int cols = echo_cols();
  int width = static_cast<int>(std::min<int64_t>(text_columns(e.text), INT32_MAX));
  int first = 0;
  if (width > cols - 1) {
    first = width - cols + 1;
    echo_redraw(first);
  }
  // The cursor waits after the question.
  ed().fe().place_caret(echo_row(), width - first);
  ed().fe().flush();
  int result;
  for (;;) {
    int key = key_read(false);
    if (key >= low && key <= high) {
      result = key;
      break;
    }
    if (key == CTRL('G')) {
      keyboard_quit(0, 1);
      result = CTRL('G');
      break;
    }
    if (key == KEY_ESC) {
      // ESC and the next key make one Meta key, read after the question.
      int next = key_read(false);
      if (is_char_key(next)) {
        put_back(KEY_ESC);
        put_back(next);
      } else {
        put_back(next | KEY_META);
      }
      drain_input(false);
      if (beepOnBad) beep();
      continue;
    }
    if (key == KEXTEND || key == KEXTENDMENU) {
      put_back(key);
      drain_input(false);
    }
    result = 2;
    break;
  }
  d.promptActive = false;
  return result;
}

namespace {

// While a macro plays or the evaluator runs, the answer comes from the queue:
// a recorded "y"/"yes" or "n"/"no". Anything else gets `otherwise`.
int queued_answer(int otherwise) {
  std::string a;
  read_string("", a, 8);
  for (char& c : a) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (a == "y" || a == "yes") return 1;
  if (a == "n" || a == "no") return 0;
  return otherwise;
}

}  // namespace

int ask_y_or_n(std::string_view question) {
  // A question nobody can answer now is declined rather than left waiting.
  if (echo().answersFromQueue) return queued_answer(0);
  std::string prompt = std::string(question) + "? (y or n) ";
  for (;;) {
    int key = ask_char(prompt, 'N', 'y', false);
    if (key == 'y' || key == 'Y' || key == 'n' || key == 'N') {
      // A macro replays exactly the answer that was typed.
      bool yes = key == 'y' || key == 'Y';
      macro_record_answer(yes ? "y" : "n");
      return yes ? 1 : 0;
    }
    if (key == CTRL('G') || key == 2) return 2;
    beep();
    prompt = "Please answer y or n.  " + std::string(question) + "? (y or n) ";
  }
}

int ask_yes_or_no(std::string_view question) {
  DispatchState& d = ed().dispatch;
  if (echo().answersFromQueue) return queued_answer(1);
  d.promptActive = true;
  std::string prompt = std::string(question) + "? (yes or no) ";
  int result;
  for (;;) {
    std::string answer;
    // The question is text, never a format.
    int status = read_string("%s", answer, ANSWER_WORD_MAX, {prompt});
    // What was typed leaves the recording again; the answer that counts is
    // recorded below, so that a replay gives the same answer.
    if (status != PROMPT_ABORTED) macro_drop_last_answer();
    if (status == PROMPT_ABORTED) {
      result = 2;
      break;
    }
    auto lower = answer;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower == "yes" || lower == "no") {
      result = lower == "yes" ? 1 : 0;
      macro_record_answer(lower);
      break;
    }
    beep();
    prompt = "Please answer yes or no.  " + std::string(question) + "? (yes or no) ";
  }
  d.promptActive = false;
  return result;
}

int ask_question(int flags, std::string_view question, bool cancelAllowed, bool wordAnswer) {
  EchoState& e = echo();
  if (flags & FF_MENU) {
    if (e.visibleBell) ed().fe().visible_bell();
    e.modalBoxUp = true;
    int answer = ed().fe().message_box(std::string(question) + "?", "Quern Question",
                                       cancelAllowed ? MessageBoxKind::YesNoCancel : MessageBoxKind::YesNo);
    e.modalBoxUp = false;
    return answer;
  }
  int r = wordAnswer ? ask_yes_or_no(question) : ask_y_or_n(question);
  return r == 1 ? MB_YES : (r == 2 ? MB_CANCEL : MB_NO);
}

int message_box(std::string_view text, bool fatal) {
  EchoState& e = echo();
  std::string shown = text.empty() ? std::string("Unknown error!") : std::string(text);
  e.modalBoxUp = true;
  beep();
  int answer = ed().fe().message_box(shown, "Quern Message", MessageBoxKind::Ok);
  e.modalBoxUp = false;
  if (fatal) {
    e.exiting = true;
    e.quiet = true;
    // What can be saved is saved before the end.
    autosave(true);
    std::_Exit(1);
  }
  return answer;
}

int toggle_visible_bell(int flags, int n) {
  EchoState& e = echo();
  e.visibleBell = !e.visibleBell;
  echo_message("Visible bell is %sabled.", {e.visibleBell ? "en" : "dis"});
  return TRUE;
}

// A setting of its own that nothing reads yet; flipped silently.
int toggle_beep(int flags, int n) {
  echo().beepSetting = !echo().beepSetting;
  return TRUE;
}

}  // namespace quern
