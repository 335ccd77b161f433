// The mode line under each window: buffer state, name, file, position of the
// dot, modes and a ruler with the fill column.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/line.h"
#include "dispatch/keymap.h"
#include "display/display.h"
#include "display/screen.h"

namespace quern {
namespace {

constexpr char SPINNER[] = "|/-\\";
// A file name longer than this shows only its tail.
constexpr size_t FILE_NAME_FIELD = 40;
constexpr size_t FILE_NAME_TAIL = 34;
// Column of the ruler mark of the 80th column.
constexpr int RULER_COLUMN = 79;
// Where a window that is not current ends its padding before the modes.
constexpr int OTHER_WINDOW_FIELD = 42;

// Collects the text of the row, counting the columns it takes: what lies
// past the right edge is cut when the row is laid out, but still counted,
// as the fill-column ruler counts it.
class RowWriter {
 public:
  explicit RowWriter(std::string& text) : text_(text) { text_.clear(); }
  void put(char c) {
    // Names are outside input: a control byte would upset a terminal.
    text_ += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    ++count_;
  }
  void put(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
      // ASCII that no mark follows is one cell of one byte.
      if (static_cast<unsigned char>(s[i]) < 0x80 &&
          (i + 1 == s.size() || static_cast<unsigned char>(s[i + 1]) < 0x80)) {
        put(s[i++]);
        continue;
      }
      const size_t next = text_next(s, i);
      count_ += text_width(s, i, 0);
      text_.append(s.substr(i, next - i));
      i = next;
    }
  }
  int count() const { return count_; }
  const std::string& text() const { return text_; }

 private:
  std::string& text_;
  int count_ = 0;
};

bool has_fill_mode(const Buffer* bp) {
  for (int i = 0; i <= bp->modeCount && i < MAX_MODES; ++i) {
    const Mode* m = bp->modes[i];
    if (m && (m->name == "modified-fill" || m->name == "fill" || m->name == "ww")) return true;
  }
  return false;
}

// The file name as shown: a long one as "..." and its tail from a slash.
std::string shown_file_name(std::string_view name) {
  if (name.size() <= FILE_NAME_FIELD) return std::string(name);
  size_t from = name.size() - FILE_NAME_TAIL;
  size_t slash = name.find('/', from);
  if (slash != std::string_view::npos) from = slash;
  // The tail starts at a character, never in the middle of one.
  while (text_utf8() && from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) ++from;
  return "..." + std::string(name.substr(from));
}

std::string position_text(const EditorWindow* wp) {
  DisplayState& ds = ed().display;
  Buffer* bp = wp->buffer;
  int64_t line = line_number(bp, wp->dotLine);
  int64_t total = line_count(bp);
  char buf[64];
  if (ds.showLineNumber) {
    long long column = display_column(wp->dotLine, wp->dotOffset) + 1;
    std::snprintf(buf, sizeof buf, " %3lld,%2lld ", static_cast<long long>(line), column);
    return buf;
  }
  if (total <= 0 || line >= total) return "Bot ";
  auto p = static_cast<int64_t>(static_cast<double>(line) / static_cast<double>(total) * 100.0);
  if (p >= 100) return "Bot ";
  if (p == 0 || line == 1) return "Top ";
  std::snprintf(buf, sizeof buf, "%lld%% ", static_cast<long long>(p));
  return buf;
}

}  // namespace

void modeline_build(EditorWindow* wp, bool current, bool resized) {
  DisplayState& ds = ed().display;
  int r = wp->topRow + wp->rows;
  if (r < 0 || r >= screen_text_rows()) return;
  ScreenRow& row = ds.vscreen[static_cast<size_t>(r)];
  row.line = nullptr;
  row.colour = COLOR_MODE;
  row.flags |= ROW_CHANGED | ROW_BUILT;
  // Whatever the glass shows there now, every cell is drawn again.
  if (resized) ds.pscreen[static_cast<size_t>(r)].cells.assign(static_cast<size_t>(ds.cols), Cell(' ', COLOR_TEXT));

  const Buffer* bp = wp->buffer;
  const char pad = current ? '-' : ' ';
  const char marker = current && has_fill_mode(bp) ? '^' : pad;
  const bool changed = bp->flags & BF_CHANGED;
  const bool hasFile = !bp->fileName.empty();

  RowWriter w(ds.modeText);
  if (ds.backgroundRunning && !wp->next)
    w.put(SPINNER[ds.spinner & 3]);
  else
    w.put(wp->leftColumn != 0 ? '<' : pad);
  if ((bp->flags & BF_READONLY) || (bp->lockFlags & LOCK_JOB))
    w.put('%');
  else
    w.put(changed ? '*' : pad);
  if (!changed || !hasFile)
    w.put(pad);
  else
    w.put((bp->flags & BF_EDITED) ? '!' : '+');
  w.put(pad);
  w.put(pad);
  w.put(bp->name);
  if (hasFile && ds.displayFilename) {
    w.put("   ");
    w.put(shown_file_name(bp->fileName));
  }
  w.put("  ");

  if (wp->hasModeLineTitle) {
    w.put(wp->modeLineTitle);
  } else if (current) {
    if (!hasFile) w.put("   ");
    if (ds.showCurrentPosition) w.put(position_text(wp));
  } else {
    while (w.count() < OTHER_WINDOW_FIELD) w.put(' ');
  }

  if (current && ds.journalOff) {
    w.put("nolog");
    w.put(pad);
  }
  if (bp->stateFlags & BF_CRLF) {
    w.put("CR");
    w.put(pad);
  }
  if (current) {
    w.put('(');
    for (int i = 0; i <= bp->modeCount && i < MAX_MODES; ++i) {
      const Mode* m = bp->modes[i];
      if (!m) continue;
      if (i > 0) w.put('-');
      w.put(m->name);
      if (m->name == "C" && ds.cIndent) w.put('!');
    }
    if (ds.selectWord & SELECT_MATCH) w.put(" select");
    w.put(')');
  }

  while (w.count() < ds.cols) {
    if (current && wp->leftColumn == 0 && w.count() == RULER_COLUMN) w.put('|');
    w.put(wp->leftColumn == 0 && w.count() == bp->fillColumn ? marker : pad);
  }

  // Laid out into cells only when the text differs from the row's last.
  if (!resized && w.text() == row.built && row.cells.size() == static_cast<size_t>(ds.cols)) return;
  row.built.assign(w.text());
  std::vector<Cell>& cells = ds.scratch;
  cells.clear();
  text_cells(row.built, COLOR_MODE, 0, ds.cols, cells);
  std::copy(cells.begin(), cells.end(), row.cells.begin());
  std::fill(row.cells.begin() + static_cast<std::ptrdiff_t>(cells.size()), row.cells.end(), Cell(' ', COLOR_MODE));
}

}  // namespace quern
