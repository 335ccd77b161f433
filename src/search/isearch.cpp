// Incremental search: the point follows the pattern as it is typed, with a
// history of steps that Backspace unwinds, repeat keys in both directions,
// optional wrap-around and the word-grabbing key.
#include <array>
#include <string>

#include "core/charclass.h"
#include "core/editor.h"
#include "dispatch/keys.h"
#include "dispatch/loop.h"
#include "display/charset.h"
#include "display/display.h"
#include "frontend/input_queue.h"
#include "edit/answer.h"
#include "minibuffer/echo.h"
#include "search/regex.h"
#include "search/search.h"
#include "search/search_commands.h"

namespace quern {
namespace {

// Step codes of the history.
constexpr int STEP_EMPTY = -3;
constexpr int STEP_START = 0;
constexpr int STEP_TO_FORWARD = -1;
constexpr int STEP_TO_BACKWARD = -2;
constexpr int STEP_FAILED = -4;
constexpr int STEP_REPEAT = -5;

constexpr int HISTORY = 128;

struct Step {
  int code = STEP_EMPTY;
  int bytes = 1;  // of the pattern, for a step that added a character
  Line* line = nullptr;
  int32_t offset = 0;
};

// Marks the incremental search as running for the life of the object.
class Running {
 public:
  Running() { ed().dispatch.isearchRunning = true; }
  ~Running() { ed().dispatch.isearchRunning = false; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

class Isearch {
 public:
  explicit Isearch(int direction) : direction_(direction) {}

  int run();

 private:
  std::array<Step, HISTORY> history_{};
  int top_ = 0;
  int index_ = -1;  // characters typed, -1 before the first
  int direction_;
  bool matching_ = true;
  bool wrapped_ = false;
  std::string savedPattern_;
  Line* startLine_ = nullptr;
  int32_t startOffset_ = 0;

  SearchState& s() { return ed().search; }
  EditorWindow* win() { return ed().text.curwp; }

  void show_prompt();
  void push(int code, int bytes = 1);
  void pop();
  void set_dot(Line* lp, int32_t offset);
  bool move_chars(int64_t n);  // forward when n > 0; false at a buffer end
  bool search_once(int direction);
  int add_char(int c) { return add_text(std::string(1, static_cast<char>(c)), c); }
  int add_text(const std::string& bytes, int code);
  void repeat(int direction);
  bool try_repeat(bool moveFirst);
  int end(int key, int status);
  int abort_search();
  void grab_word();
  int32_t current_match_length();
};

void Isearch::show_prompt() {
  std::string line = matching_ ? "" : "Failing ";
  if (s().regexOverride) line += "Regex-";
  line += "I-search";
  if (direction_ == SEARCH_BACKWARD) line += " backward";
  if (wrapped_) line += "(wrapped)";
  line += search_case_note();
  line += ": ";
  if (index_ >= 0) line += s().pattern;
  echo_prompt_line(line, 0, static_cast<int>(line.size()));
  // The caret stays on the match, where the eye is.
  DisplayState& ds = ed().display;
  ed().fe().place_caret(ds.cursorRow, ds.cursorCol);
  ed().fe().flush();
}

void Isearch::push(int code, int bytes) {
  Step& e = history_[top_];
  e.bytes = bytes;
  e.line = win()->dotLine;
  e.offset = win()->dotOffset;
  e.code = code;
  top_ = (top_ + 1) % HISTORY;
}

void Isearch::set_dot(Line* lp, int32_t offset) {
  win()->dotLine = lp;
  win()->dotOffset = offset;
  win()->flags |= WF_MOVE;
}

void Isearch::pop() {
  int below = (top_ + HISTORY - 1) % HISTORY;
  Step& e = history_[below];
  bool alsoBelow = false;
  if (e.code == STEP_START || e.code == STEP_EMPTY) {
    index_ = -1;
  } else if (e.code == STEP_TO_FORWARD || e.code == STEP_TO_BACKWARD) {
    direction_ = e.code == STEP_TO_FORWARD ? SEARCH_BACKWARD : SEARCH_FORWARD;
    alsoBelow = true;
  } else if (e.code != STEP_REPEAT) {
    if (index_ > 0) {
      --index_;
      const size_t n = std::min(s().pattern.size(), static_cast<size_t>(e.bytes));
      s().pattern.resize(s().pattern.size() - n);
    }
  }
  if (e.code == STEP_EMPTY) return;
  set_dot(e.line, e.offset);
  e = Step{};
  top_ = below;
  if (alsoBelow) pop();
}

bool Isearch::move_chars(int64_t n) {
  EditorWindow* wp = win();
  Line* header = ed().text.curbp->headerLine;
  Line* lp = wp->dotLine;
  int64_t off = wp->dotOffset;
  if (lp == header) return false;
  for (; n > 0; --n) {
    if (off < lp->used) {
      ++off;
    } else {
      if (lp->next == header) return false;
      lp = lp->next;
      off = 0;
    }
  }
  for (; n < 0; ++n) {
    if (off > 0) {
      --off;
    } else {
      if (lp->prev == header) return false;
      lp = lp->prev;
      off = lp->used;
    }
  }
  set_dot(lp, static_cast<int32_t>(off));
  return true;
}

bool Isearch::search_once(int direction) {
  return (direction == SEARCH_FORWARD ? forward_search() : backward_search()) == TRUE;
}

int32_t Isearch::current_match_length() {
  // The length of the last regular-expression match counts even while the
  // search fails: the typed text may complete the expression.
  if (s().regexOverride) return s().lastMatchLength;
  if (!matching_ || history_[(top_ + HISTORY - 1) % HISTORY].code == STEP_START) return 0;
  return static_cast<int32_t>(s().pattern.size());
}

int Isearch::add_text(const std::string& bytes, int c) {
  wrapped_ = false;
  int32_t previous = current_match_length();
  if (index_ < 0) {
    index_ = 0;
    s().pattern.clear();
  }
  // The length is checked before anything is stored.
  if (s().pattern.size() + bytes.size() > static_cast<size_t>(SEARCH_TEXT_MAX)) {
    echo_message("Pattern too long");
    return FALSE;
  }
  s().pattern += bytes;
  ++index_;
  const int added = static_cast<int>(bytes.size());
  bool regex = s().regexOverride;
  if (regex && added == 1 && regex::is_meta(c)) {
    // The expression may be incomplete: wait for more.
    matching_ = true;
    return TRUE;
  }
  if (!regex && !matching_ && index_ > 1) {
    push(STEP_FAILED, added);
    return TRUE;
  }
  Line* beforeLine = win()->dotLine;
  int32_t beforeOffset = win()->dotOffset;
  // Search again from the start of the current match, so that the longer
  // pattern can match where the shorter one did.
  if (direction_ == SEARCH_FORWARD) {
    if (regex) {
      win()->dotOffset = std::max(0, win()->dotOffset - previous);
    } else {
      move_chars(-previous);
    }
  } else if (previous > 0) {
    move_chars(regex ? 1 : static_cast<int64_t>(s().pattern.size()));
  }
  bool found = search_once(direction_);
  if (!found) set_dot(beforeLine, beforeOffset);
  Line* afterLine = win()->dotLine;
  int32_t afterOffset = win()->dotOffset;
  set_dot(beforeLine, beforeOffset);
  push(found ? c : STEP_FAILED, added);
  // The entry keeps where the point was before the step; now move it.
  set_dot(afterLine, afterOffset);
  if (!found) beep();
  matching_ = found;
  return TRUE;
}

bool Isearch::try_repeat(bool moveFirst) {
  int slot = top_;
  history_[slot].line = win()->dotLine;
  history_[slot].offset = win()->dotOffset;
  history_[slot].code = STEP_EMPTY;
  Line* beforeLine = win()->dotLine;
  int32_t beforeOffset = win()->dotOffset;
  bool moved = !moveFirst || move_chars(direction_ == SEARCH_FORWARD ? 1 : -1);
  if (moved && search_once(direction_)) {
    history_[slot].code = STEP_REPEAT;
    top_ = (top_ + 1) % HISTORY;
    matching_ = true;
    return true;
  }
  set_dot(beforeLine, beforeOffset);
  beep();
  matching_ = false;
  return false;
}

void Isearch::repeat(int direction) {
  bool atStart = history_[(top_ + HISTORY - 1) % HISTORY].code == STEP_START;
  if (direction_ != direction) {
    direction_ = direction;
    push(direction == SEARCH_FORWARD ? STEP_TO_FORWARD : STEP_TO_BACKWARD);
    wrapped_ = false;
    // Step over the current match, so that it is not found again.
    try_repeat(!atStart);
    return;
  }
  if (!matching_) {
    if (!s().isearchWrap) return;
    Buffer* bp = ed().text.curbp;
    if (direction == SEARCH_FORWARD)
      set_dot(bp->headerLine->next, 0);
    else
      set_dot(bp->headerLine->prev, bp->headerLine->prev->used);
    wrapped_ = true;
    try_repeat(false);
    return;
  }
  // The next match may begin where this one ends; only an empty match needs
  // a step first.
  try_repeat(!atStart && current_match_length() == 0);
}

void Isearch::grab_word() {
  EditorWindow* wp = win();
  Line* lp = wp->dotLine;
  int32_t at = wp->dotOffset;
  auto wordish = [&](int32_t i) { return i < lp->used && (is_word(lp->get(i)) || lp->get(i) == '_'); };
  if (lp == ed().text.curbp->headerLine || !wordish(at)) {
    beep();
    echo_message("End of word.");
    return;
  }
  int32_t begin = at;
  if (direction_ == SEARCH_FORWARD) {
    while (begin > 0 && wordish(begin - 1)) --begin;
    wp->dotOffset = begin;
  }
  int32_t finish = at;
  while (wordish(finish)) ++finish;
  // Fed back as typed keys, in order, ahead of anything already queued.
  auto& input = ed().queues.input;
  for (int32_t i = finish - 1; i >= begin; --i) input.push_front(lp->get(i));
}

int Isearch::end(int key, int status) {
  if (key >= 0) key_unread(key);
  s().lastSearch = direction_;
  return status;
}

int Isearch::abort_search() {
  set_dot(startLine_, startOffset_);
  keyboard_quit(FF_RAND, 1);
  s().lastSearch = direction_;
  s().pattern = savedPattern_;
  return ABORT;
}

int Isearch::run() {
  savedPattern_ = s().pattern;
  startLine_ = win()->dotLine;
  startOffset_ = win()->dotOffset;
  s().lastMatchLength = 0;
  push(STEP_START);
  for (;;) {
    update();
    show_prompt();
    int key = key_read(false);
    switch (key) {
      case KEY_ESC:
        // A key typed with the ESC (already waiting) makes one Meta key
        // with it, run after the search; ESC alone just ends the search.
        if (ed().dispatch.pushedBack || input_pending()) {
          int next = key_read(false);
          key_unread(next);
          key_unread(KEY_ESC);
        }
        return end(-1, TRUE);
      case CTRL('G'):
        if (matching_) return abort_search();
        while (history_[(top_ + HISTORY - 1) % HISTORY].code == STEP_FAILED) pop();
        matching_ = true;
        break;
      case CTRL('H'):
      case 0x7F:
      case KEY_DELETE:
      case KEY_BACKSPACE:
        pop();
        if (history_[(top_ + HISTORY - 1) % HISTORY].code != STEP_FAILED) {
          matching_ = true;
          wrapped_ = false;
        }
        break;
      case CTRL('M'):
        if (add_char('\n') != TRUE) return end(-1, FALSE);
        break;
      case CTRL('I'):
      case CTRL('J'):
        if (add_char(key) != TRUE) return end(-1, FALSE);
        break;
      case CTRL('Q'):
      case CTRL('\\'):
      case KEY_C_BACKSLASH: {
        int literal = key_read(false);
        if (literal >= 0x100) {
          matching_ = true;
          return abort_search();
        }
        if (add_char(literal) != TRUE) return end(-1, FALSE);
        break;
      }
      case CTRL('S'):
      case CTRL(']'):
        repeat(SEARCH_FORWARD);
        break;
      case CTRL('R'):
        repeat(SEARCH_BACKWARD);
        break;
      case CTRL('W'):
        grab_word();
        break;
      case KEXTEND:
      case KEXTENDMENU:
        return end(key, ABORT);
      default:
        // Commands and special keys end the search and then run.
        if (is_char_key(key)) {
          // A character beyond a byte: its bytes in the text's character set.
          std::string bytes;
          if (!typed_char_bytes(key, bytes)) {
            beep();  // no such character in this text
            break;
          }
          if (add_text(bytes, key) != TRUE) return end(-1, FALSE);
          break;
        }
        if (key >= 0x100 || (char_class(key) & CC_CONTROL)) return end(key, TRUE);
        if (add_char(key & 0xFF) != TRUE) return end(-1, FALSE);
        break;
    }
  }
}

int isearch(int direction) {
  if (ed().dispatch.macroDefining) {
    echo_message("Can't isearch in macro");
    return FALSE;
  }
  Running running;
  Isearch search(direction);
  return search.run();
}

// Sets the regex override for the life of the object, then puts it back.
class RegexOn {
 public:
  RegexOn() : saved_(ed().search.regexOverride) { ed().search.regexOverride = true; }
  ~RegexOn() { ed().search.regexOverride = saved_; }
  RegexOn(const RegexOn&) = delete;
  RegexOn& operator=(const RegexOn&) = delete;

 private:
  bool saved_;
};

}  // namespace

int isearch_forward(int flags, int n) { return isearch(SEARCH_FORWARD); }
int isearch_backward(int flags, int n) { return isearch(SEARCH_BACKWARD); }

int regex_isearch_forward(int flags, int n) {
  RegexOn on;
  return isearch(SEARCH_FORWARD);
}

int regex_isearch_backward(int flags, int n) {
  RegexOn on;
  return isearch(SEARCH_BACKWARD);
}

int set_isearch_wrap(int flags, int n) { return answer_enable("I-Search wraps %sabled.", ed().search.isearchWrap); }

}  // namespace quern
