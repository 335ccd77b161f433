// Characters of a text and the cells they take on the screen. In Latin-1 a
// byte is a character of one column (two for "^X", tab stops for a tab). In
// UTF-8 a character is a valid sequence together with the combining marks
// that follow it, taking the cells wcwidth gives it; a byte that starts no
// valid sequence is a character of its own, shown as an escape.
#include <algorithm>
#include <climits>
#include <cstring>

#include "display/display.h"
#include "display/utf8.h"

namespace quern {

bool text_utf8() { return ed().display.utf8; }

namespace {

struct Bytes {
  const uint8_t* p;
  int32_t n;
};

Bytes bytes_of(const Line* lp) { return {lp->text(), lp->used}; }
Bytes bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(std::min<size_t>(s.size(), INT32_MAX))};
}

int tab_width(int64_t col) {
  int tab = std::max(1, ed().display.tabWidth);
  return tab - static_cast<int>(col % tab);
}

// What one code point (or one stray byte) of UTF-8 text is.
enum class Kind : uint8_t {
  Tab,
  Control,  // shown "^X"
  Invalid,  // a byte that starts no valid sequence: "\xE2"
  Hidden,   // a character not shown as itself: "\u200B"
  Mark,     // joins the character before; alone it takes one cell
  Plain,    // shown as itself in `width` cells
};

struct Piece {
  Kind kind;
  int len;  // bytes
  char32_t cp;
  int width;
};

int hex_digits(char32_t cp) {
  int n = 4;
  while (n < 6 && (cp >> (4 * n)) != 0) ++n;
  return n;
}

Piece piece_at(Bytes t, int32_t off) {
  const uint8_t b = t.p[off];
  if (b < 0x80) {
    if (b == '\t') return {Kind::Tab, 1, b, 0};
    if (b < 0x20 || b == 0x7F) return {Kind::Control, 1, b, 2};
    return {Kind::Plain, 1, b, 1};
  }
  char32_t cp;
  const int len = utf8_decode(t.p + off, static_cast<size_t>(t.n - off), cp);
  if (len == 0) return {Kind::Invalid, 1, b, 4};
  const int w = codepoint_width(cp);
  if (w < 0) return {Kind::Hidden, len, cp, 2 + hex_digits(cp)};
  if (w == 0) return {Kind::Mark, len, cp, 1};
  return {Kind::Plain, len, cp, w};
}

bool mark_at(Bytes t, int32_t off) { return t.p[off] >= 0x80 && piece_at(t, off).kind == Kind::Mark; }

// Marks after a printable character (or after a lone mark) belong to it.
int32_t absorb_marks(Bytes t, int32_t end) {
  while (end < t.n && mark_at(t, end)) end += piece_at(t, end).len;
  return end;
}

// Start of the code point, or stray byte, that ends at `off`.
int32_t piece_before(Bytes t, int32_t off) {
  int32_t k = off - 1;
  const int32_t lowest = std::max(0, off - 4);
  while (k > lowest && utf8_continuation(t.p[k])) --k;
  char32_t cp;
  if (!utf8_continuation(t.p[k]) &&
      k + utf8_decode(t.p + k, static_cast<size_t>(t.n - k), cp) == off)
    return k;
  return off - 1;
}

int32_t prev_utf8(Bytes t, int32_t off) {
  const int32_t s = piece_before(t, off);
  if (!mark_at(t, s)) return s;
  // A run of marks: it joins the printable character before it, if any.
  int32_t first = s;
  while (first > 0) {
    const int32_t q = piece_before(t, first);
    if (mark_at(t, q)) {
      first = q;
      continue;
    }
    return piece_at(t, q).kind == Kind::Plain ? q : first;
  }
  return first;
}

// Printable ASCII that no mark follows: one byte and one cell in either
// character set. Most text is nothing else.
bool plain_ascii(Bytes t, int32_t off, bool utf8) {
  const uint8_t b = t.p[off];
  return b >= 0x20 && b < 0x7F && (!utf8 || off + 1 == t.n || t.p[off + 1] < 0x80);
}

// Eight characters of printable ASCII from `off` (all inside the text), with
// no mark after them: long lines are measured eight bytes at a time.
bool plain_eight(Bytes t, int32_t off) {
  if (t.n - off < 8) return false;
  uint64_t x;
  std::memcpy(&x, t.p + off, sizeof x);
  constexpr uint64_t ones = 0x0101010101010101ULL;
  // No byte below 0x20, none of 0x7F and above.
  if (((x - ones * 0x20) | (x + ones * 0x01)) & (ones * 0x80)) return false;
  return off + 8 == t.n || t.p[off + 8] < 0x80;
}

// One character: what its first piece is, where the next character starts
// and how many cells it takes. The one place that knows all three.
struct CharAt {
  Piece first;
  int32_t end;
  int width;
};

CharAt char_at(Bytes t, int32_t off, int64_t col, bool utf8) {
  const uint8_t b = t.p[off];
  if (plain_ascii(t, off, utf8)) return {{Kind::Plain, 1, b, 1}, off + 1, 1};
  if (!utf8 || b < 0x80) {
    if (b == '\t') return {{Kind::Tab, 1, b, 0}, off + 1, tab_width(col)};
    if (b < 0x20 || (utf8 && b == 0x7F)) return {{Kind::Control, 1, b, 2}, off + 1, 2};
    return {{Kind::Plain, 1, b, 1}, utf8 ? absorb_marks(t, off + 1) : off + 1, 1};
  }
  const Piece pc = piece_at(t, off);
  const bool joins = pc.kind == Kind::Plain || pc.kind == Kind::Mark;
  return {pc, joins ? absorb_marks(t, off + pc.len) : off + pc.len, pc.width};
}

int32_t next_of(Bytes t, int32_t off) {
  if (off >= t.n) return t.n;
  // Printable ASCII needs no look at the character set.
  if (plain_ascii(t, off, true)) return off + 1;
  return char_at(t, off, 0, text_utf8()).end;
}

int32_t prev_of(Bytes t, int32_t off) {
  if (off <= 0) return 0;
  off = std::min(off, t.n);
  if (t.p[off - 1] < 0x80) return off - 1;
  return text_utf8() ? prev_utf8(t, off) : off - 1;
}

int width_of(Bytes t, int32_t off, int64_t col) {
  if (plain_ascii(t, off, true)) return 1;
  return char_at(t, off, col, text_utf8()).width;
}

Cell text_cell_of(std::string_view s, int colour) {
  Cell c(' ', colour);
  // A character with more marks than a cell holds keeps the marks that fit.
  size_t len = 0;
  while (len < s.size()) {
    char32_t cp;
    int n = utf8_decode(s, len, cp);
    if (n == 0) n = 1;
    if (len + static_cast<size_t>(n) > Cell::CAPACITY) break;
    len += static_cast<size_t>(n);
  }
  std::copy_n(s.data(), len, c.text);
  c.len = static_cast<uint8_t>(len);
  return c;
}

Cell escape_cell(const char* prefix, char32_t value, int digits, int i) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  char c = i < 2 ? prefix[i] : HEX[(value >> (4 * (digits - 1 - (i - 2)))) & 0xF];
  return Cell(c, COLOR_CONTROL);
}

// The i-th cell of the character `ch` at `off`.
Cell cell_of(Bytes t, int32_t off, const CharAt& ch, int i, int colour, bool utf8) {
  const uint8_t b = t.p[off];
  const auto whole = [&] {
    return std::string_view(reinterpret_cast<const char*>(t.p + off), static_cast<size_t>(ch.end - off));
  };
  switch (ch.first.kind) {
    case Kind::Tab:
      return Cell(' ', colour);
    case Kind::Control:
      return Cell(i == 0 ? '^' : static_cast<char>(b ^ 0x40), COLOR_CONTROL);
    case Kind::Invalid:
      return escape_cell("\\x", b, 2, i);
    case Kind::Hidden:
      return escape_cell("\\u", ch.first.cp, ch.width - 2, i);
    case Kind::Mark:
      // A mark with nothing to join is shown on a blank of its own.
      return text_cell_of(" " + std::string(whole()), colour);
    case Kind::Plain:
      break;
  }
  if (!utf8) {
    // A byte of Latin-1 is the code point of the same number.
    Cell c(static_cast<char>(b), colour);
    if (b >= 0x80) c.len = static_cast<uint8_t>(utf8_encode(b, c.text));
    return c;
  }
  if (ch.end == off + 1) return Cell(static_cast<char>(b), colour);
  return i == 0 ? text_cell_of(whole(), colour) : Cell::covered(colour);
}

// Lays the characters of `t` out from column 0, skipping `skip` columns and
// handing at most `limit` cells to `put`; bytes [selFrom, selTo) get the
// selection colour. A wide character cut by either edge shows as blanks.
// Returns the number of cells handed over.
template <typename Put>
int lay_out(Bytes t, int colour, int64_t skip, Put put, int limit, int32_t selFrom = 0, int32_t selTo = 0) {
  const bool utf8 = text_utf8();
  int count = 0;
  const auto emit = [&](const Cell& c) {
    put(c);
    ++count;
  };
  int64_t col = 0;
  int32_t off = 0;
  // Far to the right in a long line: skip to the left column quickly.
  while (col + 8 <= skip && plain_eight(t, off)) {
    off += 8;
    col += 8;
  }
  while (off < t.n && count < limit) {
    const int c = off >= selFrom && off < selTo ? COLOR_SELECT : colour;
    if (plain_ascii(t, off, utf8)) {
      if (col >= skip) emit(Cell(static_cast<char>(t.p[off]), c));
      ++col;
      ++off;
      continue;
    }
    const CharAt ch = char_at(t, off, col, utf8);
    const int w = ch.width;
    if (col + w <= skip) {
      col += w;
      off = ch.end;
      continue;
    }
    const bool wide = w == 2 && ch.first.kind == Kind::Plain;
    if (wide && (col < skip || count + 2 > limit)) {
      for (int i = 0; i < w && count < limit; ++i, ++col)
        if (col >= skip) emit(Cell(' ', c));
    } else {
      for (int i = 0; i < w && count < limit; ++i, ++col) {
        if (col < skip) continue;
        Cell cell = cell_of(t, off, ch, i, c, utf8);
        if (c == COLOR_SELECT) cell.colour = COLOR_SELECT;
        emit(cell);
      }
    }
    off = ch.end;
  }
  return count;
}

}  // namespace

int char_width_other(const Line* lp, int32_t offset, int64_t col) { return width_of(bytes_of(lp), offset, col); }

int32_t char_next_other(const Line* lp, int32_t offset) { return next_of(bytes_of(lp), offset); }

int32_t char_prev(const Line* lp, int32_t offset) { return prev_of(bytes_of(lp), offset); }

Cell char_cell(const Line* lp, int32_t offset, int i, int64_t col, int colour) {
  const Bytes t = bytes_of(lp);
  const bool utf8 = text_utf8();
  return cell_of(t, offset, char_at(t, offset, col, utf8), i, colour, utf8);
}

int64_t display_column(const Line* lp, int32_t offset) {
  const Bytes t = bytes_of(lp);
  const int32_t end = std::min(offset, lp->used);
  const bool utf8 = text_utf8();
  int64_t col = 0;
  for (int32_t i = 0; i < end;) {
    if (end - i >= 8 && plain_eight(t, i)) {
      col += 8;
      i += 8;
      continue;
    }
    if (plain_ascii(t, i, utf8)) {
      ++col;
      ++i;
      continue;
    }
    const CharAt ch = char_at(t, i, col, utf8);
    col += ch.width;
    i = ch.end;
  }
  return col;
}

int32_t char_align(const Line* lp, int32_t offset, bool forward) {
  const Bytes t = bytes_of(lp);
  if (offset <= 0) return 0;
  if (offset >= t.n) return t.n;
  if (!text_utf8() || t.p[offset] < 0x80) return offset;
  // Back to a character that surely starts one: ASCII, or a printable
  // character (neither ever joins what stands before it).
  int32_t q = offset - 1;
  while (q > 0 && t.p[q] >= 0x80 && (utf8_continuation(t.p[q]) || piece_at(t, q).kind != Kind::Plain)) --q;
  for (;;) {
    const int32_t next = char_at(t, q, 0, true).end;
    if (next == offset) return offset;
    if (next > offset) return forward ? next : q;
    q = next;
  }
}

size_t text_next(std::string_view s, size_t at) {
  return static_cast<size_t>(next_of(bytes_of(s), static_cast<int32_t>(std::min<size_t>(at, INT32_MAX))));
}

size_t text_prev(std::string_view s, size_t at) {
  return static_cast<size_t>(prev_of(bytes_of(s), static_cast<int32_t>(std::min<size_t>(at, INT32_MAX))));
}

int text_width(std::string_view s, size_t at, int64_t col) {
  return width_of(bytes_of(s), static_cast<int32_t>(at), col);
}

int64_t text_columns(std::string_view s) {
  const Bytes t = bytes_of(s);
  int64_t col = 0;
  for (int32_t i = 0; i < t.n; i = next_of(t, i)) col += width_of(t, i, col);
  return col;
}

void text_cells(std::string_view s, int colour, int64_t skip, int limit, std::vector<Cell>& out) {
  lay_out(bytes_of(s), colour, skip, [&](const Cell& c) { out.push_back(c); }, limit);
}

int line_cells(const Line* lp, int colour, int64_t skip, Cell* out, int limit, int32_t selFrom, int32_t selTo) {
  return lay_out(bytes_of(lp), colour, skip, [&out](const Cell& c) { *out++ = c; }, limit, selFrom, selTo);
}

}  // namespace quern
