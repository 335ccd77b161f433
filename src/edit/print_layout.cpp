// Laying text out on printed pages, in text cells.
#include "edit/print_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "display/utf8.h"

namespace quern {

const std::array<std::string_view, 3> kPrintHeaderNames = {"No Header", "File name", "Buffer name"};
const std::array<std::string_view, 5> kPrintLayoutNames = {
    "Name Pg", "         Name Pg      ", "               Name Pg", "Name                Pg",
    "Pg                Name"};

PrintOptions print_options_from(const std::array<int, 5>& stored) {
  PrintOptions o;
  o.header = std::clamp(stored[0], 0, 2);
  o.layout = std::clamp(stored[1], 0, 4);
  o.lineNumbers = stored[2] != 0;
  o.displayFont = stored[3] != 0;
  o.margins = stored[4];
  return o;
}

int print_margin(int setting) { return setting >= 1 && setting <= 19 ? setting : 2; }

namespace {

// No more than this many characters of a line are printed.
constexpr int kLineChars = 256;

// One printed character: its UTF-8 bytes and the cells it takes (0: it joins
// the character before it).
struct Glyph {
  std::string bytes;
  int width = 1;
};

// The printable form of the character at `at` (not a tab or a form feed);
// its length in bytes. A control character gives no glyph; a byte that is
// no text, or a character that would not show as itself, prints as '?'.
size_t next_glyph(std::string_view s, size_t at, bool utf8, Glyph& g, bool& printable) {
  const auto b = static_cast<uint8_t>(s[at]);
  printable = true;
  g.width = 1;
  if (b < 0x20 || b == 0x7F) {
    printable = false;
    return 1;
  }
  if (b < 0x80) {
    g.bytes.assign(1, static_cast<char>(b));
    return 1;
  }
  if (!utf8) {
    g.bytes.clear();
    if (b < 0xA0) g.bytes = "?"; else utf8_append(g.bytes, b);
    return 1;
  }
  char32_t cp = 0;
  const int len = utf8_decode(s, at, cp);
  const int width = len > 0 ? codepoint_width(cp) : -1;
  if (width < 0) {
    g.bytes = "?";
    return len > 0 ? static_cast<size_t>(len) : 1;
  }
  g.bytes.assign(s.substr(at, static_cast<size_t>(len)));
  g.width = width;
  return static_cast<size_t>(len);
}

std::vector<Glyph> glyphs_of(std::string_view s, bool utf8) {
  std::vector<Glyph> out;
  Glyph g;
  bool printable = false;
  for (size_t i = 0; i < s.size();) {
    i += next_glyph(s, i, utf8, g, printable);
    if (!printable) g = {"?", 1};
    if (g.width == 0 && out.empty()) continue;
    out.push_back(g);
  }
  return out;
}

int width_of(const std::vector<Glyph>& glyphs) {
  int w = 0;
  for (const Glyph& g : glyphs) w += g.width;
  return w;
}

void trim_right(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// A row of cells that texts are put into; the right half of a wide
// character is an empty cell.
class RowCells {
 public:
  explicit RowCells(int width) : cells_(static_cast<size_t>(std::max(width, 0)), " ") {}

  // Puts `glyphs` from column `at` on, no further than column `end`.
  void put(int at, const std::vector<Glyph>& glyphs, int end) {
    end = std::min(end, static_cast<int>(cells_.size()));
    int c = std::max(at, 0);
    for (const Glyph& g : glyphs) {
      if (g.width == 0) {
        if (c > 0 && c <= end) cells_[static_cast<size_t>(c - 1)] += g.bytes;
        continue;
      }
      if (c + g.width > end) break;
      clear_halves(c, g.width);
      cells_[static_cast<size_t>(c)] = g.bytes;
      if (g.width == 2) cells_[static_cast<size_t>(c + 1)].clear();
      c += g.width;
    }
  }

  std::string text() const {
    std::string s;
    for (const std::string& cell : cells_) s += cell;
    trim_right(s);
    return s;
  }

 private:
  // Overwriting half of a wide character leaves a blank in its other half.
  void clear_halves(int c, int width) {
    if (cells_[static_cast<size_t>(c)].empty() && c > 0) cells_[static_cast<size_t>(c - 1)] = " ";
    const size_t after = static_cast<size_t>(c + width);
    if (after < cells_.size() && cells_[after].empty()) cells_[after] = " ";
  }

  std::vector<std::string> cells_;
};

// "Name Pg" from `start` on; when both do not fit, the number stays whole
// at the right end and the name is cut before it.
void put_name_and_number(RowCells& row, int columns, int start, const std::vector<Glyph>& name,
                         const std::vector<Glyph>& number) {
  const int n = width_of(name);
  const int p = width_of(number);
  if (n + 1 + p > columns) {
    row.put(0, name, columns - p - 1);
    row.put(columns - p, number, columns);
    return;
  }
  start = std::clamp(start, 0, columns - (n + 1 + p));
  row.put(start, name, columns);
  row.put(start + n + 1, number, columns);
}

// The header line of page `page`, as drawn from its left end; false when
// the name or the number is wider than the line.
bool header_row(const PrintOptions& o, int columns, const std::vector<Glyph>& name, int page,
                std::string& out) {
  const std::vector<Glyph> number = glyphs_of(std::to_string(page), false);
  const int n = width_of(name);
  const int p = width_of(number);
  if (n > columns || p > columns) return false;
  RowCells row(columns);
  switch (o.layout) {
    case 0:
      put_name_and_number(row, columns, 0, name, number);
      break;
    case 1:
      put_name_and_number(row, columns, columns / 2 - (n + p) / 2 - 1, name, number);
      break;
    case 2:  // right-aligned, three columns from the end as the others
      put_name_and_number(row, columns, columns - (n + 1 + p) - 3, name, number);
      break;
    case 3:
      row.put(0, name, std::max(0, columns - p - 4));  // a blank before the number
      row.put(std::max(0, columns - p - 3), number, columns);
      break;
    default:
      row.put(0, number, columns);
      row.put(std::max(p + 1, columns - n - 3), name, columns);
      break;
  }
  out = row.text();
  return true;
}

// The printed form of one line in at most `room` cells: its number when
// asked for, then its text with tabs expanded. True when a form feed ended
// it (the rest of the line is dropped and the page ends).
bool body_row(std::string_view line, int64_t number, const PrintOptions& o, const PrintText& text, int room,
              std::string& out) {
  int col = 0;
  if (o.lineNumbers) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%-5lld", static_cast<long long>(number));
    const std::string_view digits(buf);
    col = static_cast<int>(std::min<size_t>(digits.size(), static_cast<size_t>(room)));
    out.append(digits.substr(0, static_cast<size_t>(col)));
  }
  const int tab = text.tabWidth > 0 ? text.tabWidth : 8;
  bool full = false;  // the rest of the line is past the cut; only a form feed still counts
  Glyph g;
  bool printable = false;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '\f') return true;
    if (full) {
      ++i;
      continue;
    }
    if (c == '\t') {
      ++i;
      const int next = std::min((col / tab + 1) * tab, room);
      out.append(static_cast<size_t>(std::max(next - col, 0)), ' ');
      col = next;
      full = col >= room;
      continue;
    }
    i += next_glyph(line, i, text.utf8, g, printable);
    if (!printable) continue;
    if (g.width == 0) {
      if (col > 0) out += g.bytes;
      continue;
    }
    if (col + g.width > room) {
      full = true;
      continue;
    }
    out += g.bytes;
    col += g.width;
  }
  return false;
}

}  // namespace

LayoutStatus print_layout(const PrintOptions& o, PageSize size, const PrintText& text,
                          std::vector<PrintPage>& pages) {
  pages.clear();
  const int m = print_margin(o.margins);
  const int lastRow = size.rows - 2 * m;  // text goes on the rows above this one
  const int columns = size.cols - std::max(m, 2);  // the header line's width, after its two-space indent
  const int firstRow = o.header != 0 ? m + 2 : m;
  const int room = std::min(kLineChars, size.cols - m);
  if (firstRow >= lastRow || room < 1) return LayoutStatus::PageTooSmall;

  const std::vector<Glyph> name = glyphs_of(text.header, text.utf8);
  const std::string indent(static_cast<size_t>(m), ' ');
  size_t next = 0;
  int page = 0;
  do {
    PrintPage rows;
    ++page;
    if (o.header != 0) {
      std::string header;
      if (!header_row(o, columns, name, page, header)) return LayoutStatus::HeaderTooLong;
      rows.resize(static_cast<size_t>(m));
      rows.push_back(header.empty() ? header : "  " + header);
    }
    for (int row = firstRow; row < lastRow && next < text.lines.size(); ++row) {
      std::string printed;
      const bool pageEnds = body_row(text.lines[next], static_cast<int64_t>(next) + 1, o, text, room, printed);
      ++next;
      trim_right(printed);
      rows.resize(static_cast<size_t>(row));
      rows.push_back(printed.empty() ? printed : indent + printed);
      if (pageEnds) break;
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    pages.push_back(std::move(rows));
  } while (next < text.lines.size());
  return LayoutStatus::Ok;
}

}  // namespace quern
