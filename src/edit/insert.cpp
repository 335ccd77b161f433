// Inserting texts as if typed: literal text, the date, the time and the
// file name.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "display/display.h"
#include "edit/answer.h"
#include "edit/insdel.h"
#include "edit/region.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Replaces the characters at the point in an overwrite-mode buffer, one
// character of `text` for one of the line; returns how many bytes of `text`
// it took (it stops at the end of the line).
size_t overwrite(std::string_view text) {
  EditorWindow* wp = ed().text.curwp;
  Line* lp = wp->dotLine;
  size_t done = 0;
  if (lp == ed().text.curbp->headerLine) return 0;
  while (done < text.size() && wp->dotOffset < lp->used) {
    if (done == 0) line_changed(WF_EDIT);
    const size_t next = text_next(text, done);
    const int32_t len = char_next(lp, wp->dotOffset) - wp->dotOffset;
    std::string_view ch = text.substr(done, next - done);
    if (static_cast<size_t>(len) == ch.size()) {
      std::copy(ch.begin(), ch.end(), lp->text() + wp->dotOffset);
      wp->dotOffset += len;
    } else if (line_delete(len, KILL_NONE, false) != TRUE || line_insert_text(ch) != TRUE) {
      break;
    }
    lp = wp->dotLine;
    done = next;
  }
  if (done > 0) lp->flags = static_cast<uint8_t>((lp->flags & ~LINE_SELECTED) | LINE_TOUCHED);
  return done;
}

std::tm local_now() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

}  // namespace

int insert_string(std::string_view text, int n) {
  Buffer* bp = ed().text.curbp;
  UndoGroup group;
  if (pending_delete() != TRUE) return FALSE;
  bool began = undo_begin();
  bool recording = began;
  bool over = bp->flags & BF_OVERWRITE;
  for (int rep = 0; rep < n; ++rep) {
    size_t pos = 0;
    while (pos < text.size()) {
      int status = TRUE;
      if (text[pos] == '\n') {
        status = line_newline();
        // The new line adds to the stretch; it has no earlier text to keep.
        if (status == TRUE && recording && !undo_add(nullptr, 1)) {
          recording = false;
          undo_discard(bp, true);
        }
        ++pos;
      } else {
        size_t end = text.find('\n', pos);
        std::string_view run = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        size_t done = over ? overwrite(run) : 0;
        status = line_insert_text(run.substr(done));
        pos += run.size();
      }
      if (status != TRUE) {
        if (began) undo_discard(bp, true);
        return FALSE;
      }
    }
  }
  return TRUE;
}

std::string date_text(const std::tm& tm) {
  int month = tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon : 0;
  return std::string(kMonths[month]) + " " + std::to_string(tm.tm_mday) + ", " + std::to_string(tm.tm_year + 1900);
}

std::string time_text(const std::tm& tm, bool hours24) {
  int hour = tm.tm_hour;
  std::string prefix;
  std::string suffix;
  if (hours24) {
    if (hour < 10) prefix = "0";
  } else {
    suffix = hour < 12 ? "am" : "pm";
    if (hour > 12) hour -= 12;
    if (hour == 0) hour = 12;
  }
  char minutes[3] = {static_cast<char>('0' + tm.tm_min / 10 % 10), static_cast<char>('0' + tm.tm_min % 10), 0};
  return "  " + prefix + std::to_string(hour) + ":" + minutes + suffix;
}

int insert_chars(int flags, int n) {
  if (!buffer_may_change(ed().text.curbp)) return FALSE;
  if (n < 0) return FALSE;
  std::string answer;
  // A macro or the evaluator hands over its recorded text line whole: the
  // prompt's size limits only what can be typed.
  if (answer_take_queued(answer)) return answer.empty() ? FALSE : insert_string(answer, n);
  if (n == 1) ed().dispatch.thisFlags |= CF_CHANGE | CF_INSERT;
  int status = answer_read("Insert: ", 128, answer);
  if (status != TRUE) return status;
  return insert_string(answer, n);
}

int insert_date(int flags, int n) {
  if (!buffer_may_change(ed().text.curbp)) return FALSE;
  return insert_string(date_text(local_now()), 1);
}

int insert_time(int flags, int n) {
  if (!buffer_may_change(ed().text.curbp)) return FALSE;
  return insert_string(time_text(local_now(), ed().edit.clock24Hour), 1);
}

int insert_filename(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  if (!buffer_may_change(bp)) return FALSE;
  std::string dir(PATH_MAX, '\0');
  if (!getcwd(dir.data(), dir.size())) {
    echo_message("Nobytes");
    return FALSE;
  }
  dir.resize(std::strlen(dir.c_str()));
  if (dir.empty() || dir.back() != '/') dir += '/';
  return insert_string(dir + bp->name, 1);
}

}  // namespace quern
