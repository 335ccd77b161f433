// The echo line: messages with the editor's own format directives, one-key
// and one-word questions, message boxes and the bell.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quern {

// One argument of a message format. Only the format text holds directives;
// arguments are data and are never read as formats.
struct MsgArg {
  enum Kind { Int, Text, Key } kind;
  int64_t number = 0;
  std::string_view text;

  MsgArg(int v) : kind(Int), number(v) {}
  MsgArg(long v) : kind(Int), number(v) {}
  MsgArg(long long v) : kind(Int), number(v) {}
  MsgArg(const char* s) : kind(Text), text(s ? s : "") {}
  MsgArg(std::string_view s) : kind(Text), text(s) {}
  MsgArg(const std::string& s) : kind(Text), text(s) {}
  static MsgArg key(int code) {
    MsgArg a(0);
    a.kind = Key;
    a.number = code;
    return a;
  }
};

// Formats with the directives %d %o %ld %s %c %k; "%" before any other
// character gives that character.
std::string format_message(std::string_view format, std::initializer_list<MsgArg> args = {});

void echo_message(std::string_view format, std::initializer_list<MsgArg> args = {});
void echo_text(std::string_view text);
// A message shown at once, in quiet mode (the key reader's reports).
void echo_message_quiet(std::string_view format, std::initializer_list<MsgArg> args = {});
void echo_flash(std::string_view text);
void echo_clear();
// Draws the echo text from index `first` where it differs from the row.
void echo_redraw(int first = 0);
// Shows a prompt and its answer from index `first`, with the caret at
// `caret` (an index into `text`); not recorded as a message.
void echo_prompt_line(std::string_view text, int first, int caret);
// Records a note shown after a prompt's answer ("[No Match!]").
void echo_note(std::string_view text);
// Redraws the echo row whole at the next echo_redraw (after a repaint).
void echo_garbage();
void beep();

// One key in low..high; 7 for C-g, 2 when aborted, 0 while answers come
// from the queue.
int ask_char(std::string_view prompt, int low, int high, bool beepOnBad);
// 1 yes, 0 no, 2 aborted.
int ask_y_or_n(std::string_view question);
int ask_yes_or_no(std::string_view question);
// MB_YES, MB_NO or MB_CANCEL: a box for commands started from a menu,
// otherwise a question in the echo line.
int ask_question(int flags, std::string_view question, bool cancelAllowed, bool wordAnswer);
// A modal box titled "Quern Message"; a fatal one ends the program.
int message_box(std::string_view text, bool fatal);

int toggle_visible_bell(int flags, int n);
int toggle_beep(int flags, int n);

}  // namespace quern
