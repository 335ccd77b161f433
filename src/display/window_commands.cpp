// Commands on the desktop window.
#include "display/window_commands.h"

#include <cstdio>
#include <ctime>

#include "core/editor.h"
#include "core/status.h"
#include "files/filename.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"
#include "minibuffer/prompt.h"
#include "startup/cmdline.h"

namespace quern {
namespace {

// Runs the commands that change the desktop window's settings and composes its title. `ws` reaches
// the settings record they share; the yield rate is kept in the text state instead, and size and
// position go straight to the front end. A command reads an answer from a prompt or a front-end
// dialog, stores it, and where the display depends on it tells the front end that settings
// changed. For the title, `title_text` builds the string and `update_title` sends it on only when
// it differs from the last one.
WindowSettings& ws() { return ed().window; }

constexpr const char* NO_WINDOW = "The terminal decides that; this needs the window.";

std::string clock_text() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  // In the 12-hour form, adding 11 before the modulo puts midnight and noon on 12: hour 0 gives 11
  // % 12 + 1 = 12, and hour 13 gives 24 % 12 + 1 = 1.
  if (ed().edit.clock24Hour)
    std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
  else
    std::snprintf(buf, sizeof buf, "%d:%02d %s", (tm.tm_hour + 11) % 12 + 1, tm.tm_min, tm.tm_hour < 12 ? "am" : "pm");
  return buf;
}

// Reads "a,b" with blanks allowed around the numbers.
int read_pair(std::string_view prompt, int& a, int& b, bool& parsed) {
  std::string answer;
  const int status = read_string_completing(prompt, answer, 130, 0x08);
  if (status == PROMPT_ABORTED) return ABORT;
  // Both numbers must convert: "24 , 80" sets `parsed`, "24" alone does not. The status returned
  // reports only an abort, so callers have to test `parsed` before using `a` and `b`.
  parsed = std::sscanf(answer.c_str(), " %d , %d", &a, &b) == 2;
  return TRUE;
}

int colour_command(int which, int flags) {
  if (flags & FF_EVAL) return TRUE;
  if (which < 0 || which >= UC_COUNT) {
    echo_message("Internal color error!");
    return FALSE;
  }
  if (!ed().fe().is_windowed()) {
    echo_message(NO_WINDOW);
    return FALSE;
  }
  uint32_t colour = ws().colours[which];
  // The flag covers just the time the dialog is open. It is cleared before `chosen` is looked at,
  // so that a cancelled dialog does not leave it set.
  ed().echo.modalBoxUp = true;
  const bool chosen = ed().fe().choose_colour(colour);
  ed().echo.modalBoxUp = false;
  // The mask drops the top byte, keeping the stored value in the 0x00BBGGRR form.
  if (chosen) ws().colours[which] = colour & 0xFFFFFF;
  // Repainted even when cancelled.
  ed().fe().settings_changed();
  return TRUE;
}

}  // namespace

std::string title_text() {
  const WindowSettings& s = ws();
  // A text that begins with a blank is passed over, and the standard title is built below.
  if (!s.titleText.empty() && s.titleText[0] != ' ') return " " + s.titleText + " ";
  // An icon on the task bar says which buffer is being edited.
  WindowGeometry g;
  if (ed().fe().window_geometry(g) && g.minimized) {
    const Buffer* bp = ed().text.curbp;
    return bp && !bp->name.empty() ? bp->name : std::string(kProgramName);
  }
  std::string title = kVersionText;
  const std::string& dir = current_directory();
  if (!dir.empty()) title += "  (" + dir + ") ";
  if (s.displayTime) title += " " + clock_text();
  return title;
}

void update_title() {
  std::string title = title_text();
  // The clock has minute resolution, so repeated calls within a minute reach the front end once at
  // most, unless another part of the title changes.
  if (title == ws().lastTitle) return;
  ws().lastTitle = title;
  ed().fe().set_title(title);
}

int set_window_title(int flags, int n) {
  std::string answer;
  const int status = read_string("Added title text: ", answer, 512);
  if (status == PROMPT_ABORTED) return ABORT;
  ws().titleText = answer;
  if (!answer.empty()) update_title();
  return TRUE;
}

int display_time(int flags, int n) {
  const int status = ask_enable("Display time %sabled.", ws().displayTime);
  update_title();
  return status;
}

int set_window_size(int flags, int n) {
  int rows = 0, cols = 0;
  bool parsed = false;
  const int status = read_pair("Specify rows,cols:", rows, cols, parsed);
  if (status != TRUE) return status;
  if (!parsed || rows < 3 || cols < 5) {
    echo_message("Bad values for window size, ignored");
    return FALSE;
  }
  if (!ed().fe().size_window_for_grid(rows, cols)) {
    echo_message(NO_WINDOW);
    return FALSE;
  }
  return TRUE;
}

int set_window_pos(int flags, int n) {
  int x = 0, y = 0;
  bool parsed = false;
  const int status = read_pair("New x,y:", x, y, parsed);
  if (status != TRUE) return status;
  // Negative coordinates and an answer that does not parse are refused without a message.
  if (!parsed || x < 0 || y < 0) return FALSE;
  return ed().fe().move_window(x, y) ? TRUE : FALSE;
}

int minimize_window(int flags, int n) {
  ed().fe().minimize_window((flags & FF_RAND) != 0);
  return TRUE;
}

int set_yield_rate(int flags, int n) {
  std::string answer;
  const int status = read_string("Message-yield each %d millisecs: ", answer, 16, {ed().text.yieldRate});
  if (status == PROMPT_ABORTED) return ABORT;
  if (status != PROMPT_ANSWERED) return FALSE;
  int rate = std::atoi(answer.c_str());
  // `atoi` gives 0 for text that is no number, so such an answer also ends up at 500 with a beep,
  // as 20 or 20000 would.
  if (rate < 55 || rate > 10000) {
    rate = 500;
    beep();
  }
  ed().text.yieldRate = rate;
  echo_message("Yield rate set to %d millsecs.", {rate});
  return TRUE;
}

int set_focus_click(int flags, int n) { return ask_enable("Destructive focus %sabled.", ws().focusClick); }

int set_keypad(int flags, int n) {
  std::string answer;
  const int status = read_string("Enable keypad? [1/0]", answer, 3);
  if (status == PROMPT_ABORTED) return ABORT;
  if (status != PROMPT_ANSWERED) return FALSE;
  ws().keypadMapped = answer[0] == '1';
  ed().fe().settings_changed();
  echo_message("Numeric keypad is %smapped", {ws().keypadMapped ? "" : "un"});
  return TRUE;
}

int set_font(int flags, int n) {
  if (flags & FF_EVAL) return TRUE;
  if (!ed().fe().is_windowed()) {
    echo_message(NO_WINDOW);
    return FALSE;
  }
  // The dialog works on copies, so cancelling leaves the stored face and size as they were.
  std::string face = ws().fontFace;
  int points = ws().fontPoints;
  ed().echo.modalBoxUp = true;
  const bool chosen = ed().fe().choose_font(face, points);
  ed().echo.modalBoxUp = false;
  if (!chosen) return TRUE;
  ws().fontFace = face;
  ws().fontPoints = points;
  ed().fe().settings_changed();
  return TRUE;
}

int set_text_color(int flags, int n) { return colour_command(UC_TEXT, flags); }
int set_bg_color(int flags, int n) { return colour_command(UC_WINDOW, flags); }
int set_touched_text_color(int flags, int n) { return colour_command(UC_TOUCHED, flags); }
int set_fg3_color(int flags, int n) { return colour_command(UC_ECHO, flags); }
int set_fg4_color(int flags, int n) { return colour_command(UC_HIGHLIGHT, flags); }

}  // namespace quern
