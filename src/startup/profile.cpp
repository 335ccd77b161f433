// Reading and writing the profile. The file comes from outside: lines and
// values are bounded, numbers range-checked, and nothing in it is ever run.
#include "startup/profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/editor.h"
#include "dispatch/keys.h"
#include "frontend/input_queue.h"
#include "frontend/toolbar.h"
#include "files/safewrite.h"
#include "files/small_file.h"
#include "minibuffer/echo.h"
#include "startup/startup.h"

namespace quern {
namespace {

// Loads and saves the window settings as key=value lines in a file in the home directory.
// load_settings turns the section into entries, and the loaders look their keys up by name and
// check the values before storing them in the editor's window settings. save_settings reads the
// file afresh, lets merged_profile replace its own keys and writes the result through SafeWriter,
// so other sections and other users' keys survive. Loading and saving both pass keys through
// profile_key, whose user prefix keeps several users' values apart in one file.
constexpr std::string_view FILE_NAME = "Quern.ini";
constexpr std::string_view SECTION = "Quern";
// One mebibyte. A larger file is neither loaded nor overwritten.
constexpr size_t FILE_LIMIT = 1 << 20;
constexpr size_t LINE_LIMIT = 1024;
constexpr size_t FACE_LIMIT = 31;
constexpr int SCREEN_DPI = 96;  // logical-font heights are pixels at this resolution

WindowSettings& ws() { return ed().window; }

// Ties a key to a settings field through a member pointer, so one loop can load a whole table.
// Both bounds are inclusive, and a number outside them is clamped, not rejected.
struct IntKey {
  std::string_view key;
  int WindowSettings::*field;
  int64_t low;
  int64_t high;
};

// The integer keys, in the order they are saved (the font keys first).
constexpr IntKey kIntKeys[] = {
    {"weight", &WindowSettings::fontWeight, 0, 1000},
    {"charset", &WindowSettings::fontCharset, 0, 255},
    {"pitch", &WindowSettings::fontPitch, 0, 255},
    {"slant", &WindowSettings::fontSlant, 0, 255},
    {"menubar", &WindowSettings::menuBar, -1, 1},
    {"toolbar", &WindowSettings::toolbar, 0, 1},
    {"cursor", &WindowSettings::caretBlink, -1, 1},
    {"cursor2", &WindowSettings::caretShape, 1, 3},
    {"sbar", &WindowSettings::scrollBars, 0, 3},
    {"newuser", &WindowSettings::newUser, -32768, 32767},
};

// The window's place and size, written only from a window.
constexpr IntKey kWindowKeys[] = {
    {"x", &WindowSettings::x, -32768, 32767},
    {"y", &WindowSettings::y, -32768, 32767},
    {"rows", &WindowSettings::rows, 3, 500},
    {"cols", &WindowSettings::cols, 5, 1000},
    {"maxed", &WindowSettings::maxed, 0, 1},
};

struct ColourKey {
  std::string_view key;
  UserColour which;
};
constexpr ColourKey kColourKeys[] = {
    {"text", UC_TEXT}, {"echo", UC_ECHO}, {"select", UC_HIGHLIGHT}, {"window", UC_WINDOW}, {"touched", UC_TOUCHED},
};

// The print options p1..p5: header kind, layout, line numbers, font, margins.
constexpr int64_t kPrintRanges[5][2] = {{0, 2}, {0, 4}, {0, 1}, {0, 1}, {0, 32767}};

bool same_key(std::string_view a, std::string_view b) {
  // The length test must come first, because std::equal reads as many characters of b as a has.
  // The casts matter too: tolower is undefined for negative char values.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A value as a message may show it: short, without control bytes.
std::string shown(std::string_view value) {
  std::string out(value.substr(0, 24));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

struct Entry {
  std::string key;    // as stored, prefix included
  std::string value;
};

// The key=value lines of the section, as read.
std::vector<Entry> section_entries(std::string_view text) {
  std::vector<Entry> out;
  bool inSection = false;
  int number = 0;
  for (std::string_view raw : split_lines(text)) {
    ++number;
    // A long line is skipped whole, even if it is a section header; merged_profile leaves such
    // lines in the file.
    if (raw.size() > LINE_LIMIT) {
      if (inSection) echo_message("Quern.ini: line %d is too long, ignored.", {number});
      continue;
    }
    std::string_view line = trim(raw);
    if (line.starts_with('[')) {
      size_t close = line.find(']');
      // Blanks and case do not matter, so "[ quern ]" also opens the section. A header without its
      // closing bracket ends the current one.
      inSection = close != std::string_view::npos && same_key(trim(line.substr(1, close - 1)), SECTION);
      continue;
    }
    size_t eq = line.find('=');
    if (!inSection || eq == std::string_view::npos || line.starts_with(';')) continue;
    // The split is at the first equals sign, so "f0=a=b" gives the key f0 and the value a=b.
    out.push_back({std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1)))});
  }
  return out;
}

const Entry* find_entry(const std::vector<Entry>& entries, std::string_view key) {
  // With a user prefix "u1", the key text is looked up as "u1.text", and a plain "text" line is
  // not used instead.
  const std::string stored = profile_key(key);
  // The last of repeated keys wins, as a later write would have put it there.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (same_key(it->key, stored)) return &*it;
  return nullptr;
}

// A number of the key, clamped into low..high; false (with a message) when
// the value is no number at all.
bool read_number(const std::vector<Entry>& entries, std::string_view key, int64_t low, int64_t high, int64_t& out) {
  const Entry* e = find_entry(entries, key);
  if (!e) return false;
  std::string_view v = e->value;
  // std::from_chars accepts a minus sign but no plus sign, so the plus is removed here.
  if (v.starts_with('+')) v.remove_prefix(1);
  int64_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole value must be digits: "12px" stops at the p and is refused. An overflowing number
  // passes this test and is limited below.
  if (v.empty() || end != v.data() + v.size() || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    echo_message("Quern.ini: %s=%s is no number, ignored.", {std::string(key), shown(e->value)});
    return false;
  }
  const bool huge = ec == std::errc::result_out_of_range;
  // from_chars leaves n unchanged on overflow, so the sign picks the limit: twenty nines give
  // high, and with a minus sign low.
  if (huge) n = v.starts_with('-') ? low : high;
  if (huge || n < low || n > high) {
    // For example, weight=5000 becomes 1000, and the message names the number used.
    n = std::clamp(n, low, high);
    echo_message("Quern.ini: %s=%s is out of range, %ld used.", {std::string(key), shown(e->value), static_cast<long long>(n)});
  }
  out = n;
  return true;
}

bool read_text(const std::vector<Entry>& entries, std::string_view key, size_t limit, std::string& out) {
  const Entry* e = find_entry(entries, key);
  if (!e) return false;
  // One control byte rejects the whole value, while a value that is merely too long is cut to the
  // limit.
  if (has_control_bytes(e->value)) {
    echo_message("Quern.ini: %s holds control characters, ignored.", {std::string(key)});
    return false;
  }
  out = e->value.substr(0, limit);
  return true;
}

void load_font(const std::vector<Entry>& entries) {
  WindowSettings& s = ws();
  read_text(entries, "name", FACE_LIMIT, s.fontFace);
  // A stored height of -16 gives 16 * 72 / 96 = 12 points; font_height does the reverse when
  // saving.
  int64_t height = 0;
  // A logical-font height is a pixel count, negative for the character
  // height without leading; either way it gives the size in points.
  if (read_number(entries, "height", -1000, 1000, height))
    s.fontPoints = static_cast<int>(std::lround(static_cast<double>(std::llabs(height)) * 72.0 / SCREEN_DPI));
}

void load_numbers(const std::vector<Entry>& entries) {
  WindowSettings& s = ws();
  // Shared by all the reads below; it is stored only when read_number returns true, so a missing
  // or bad key leaves its field as it was.
  int64_t n = 0;
  for (const IntKey& k : kIntKeys)
    if (read_number(entries, k.key, k.low, k.high, n)) s.*k.field = static_cast<int>(n);
  for (const IntKey& k : kWindowKeys) {
    if (!read_number(entries, k.key, k.low, k.high, n)) continue;
    s.*k.field = static_cast<int>(n);
    // Either coordinate marks the window as placed; rows and cols alone do not.
    if (k.key == "x" || k.key == "y") s.placed = true;
  }
  for (const ColourKey& k : kColourKeys)
    if (read_number(entries, k.key, 0, 0xFFFFFF, n)) s.colours[k.which] = static_cast<uint32_t>(n);
  for (int i = 0; i < 5; ++i)
    if (read_number(entries, "p" + std::to_string(i + 1), kPrintRanges[i][0], kPrintRanges[i][1], n))
      s.print[static_cast<size_t>(i)] = static_cast<int>(n);
  // The 64-bit n holds the full unsigned 32-bit range, which an int could not.
  if (read_number(entries, "postop", 0, 0xFFFFFFFF, n)) s.listTop = static_cast<uint32_t>(n);
  if (read_number(entries, "posbot", 0, 0xFFFFFFFF, n)) s.listBottom = static_cast<uint32_t>(n);
}

void load_recent(const std::vector<Entry>& entries) {
  WindowSettings& s = ws();
  for (std::string& f : s.recentFiles) f.clear();
  for (size_t i = 0; i < s.recentFiles.size(); ++i) {
    std::string name;
    // The list ends at the first missing, refused or empty name: with f0, f1 and f3 present, only
    // f0 and f1 are loaded.
    if (!read_text(entries, "f" + std::to_string(i), RECENT_NAME_LIMIT, name) || name.empty()) break;
    s.recentFiles[i] = name;
  }
}

int font_height() {
  const int points = ws().fontPoints;
  // The negative sign marks a character height. Rounding survives a round trip: 10 points are
  // saved as -13, which load_font reads as 9.75 and rounds to 10. Without a size, 0 is saved.
  return points > 0 ? -static_cast<int>(std::lround(points * static_cast<double>(SCREEN_DPI) / 72.0)) : 0;
}

// The lines of our keys, in the order they are saved.
std::vector<Entry> settings_to_write(const WindowGeometry* window, bool& position) {
  const WindowSettings& s = ws();
  std::vector<Entry> out;
  // Adds the user prefix here, so merged_profile can compare these keys with the file's as they
  // stand.
  auto put = [&out](std::string_view key, std::string value) { out.push_back({profile_key(key), std::move(value)}); };
  auto number = [&put](std::string_view key, long long v) { put(key, std::to_string(v)); };
  put("name", s.fontFace);
  number("weight", s.fontWeight);
  number("charset", s.fontCharset);
  number("height", font_height());
  number("pitch", s.fontPitch);
  number("slant", s.fontSlant);
  number("menubar", s.menuBar);
  number("toolbar", toolbar_setting());
  number("cursor", s.caretBlink);
  number("cursor2", s.caretShape);
  number("postop", s.listTop);
  number("posbot", s.listBottom);
  for (const ColourKey& k : kColourKeys) number(k.key, s.colours[k.which]);
  number("sbar", s.scrollBars);
  number("newuser", s.newUser);
  for (int i = 0; i < 5; ++i) number("p" + std::to_string(i + 1), s.print[static_cast<size_t>(i)]);
  // Unused slots are written too, as empty values; they replace old names in the file and end the
  // list in load_recent.
  for (size_t i = 0; i < s.recentFiles.size(); ++i) put("f" + std::to_string(i), s.recentFiles[i]);
  position = false;
  // With no usable window the place and size keys are left out, so merged_profile keeps the lines
  // the file already has.
  if (!window || window->minimized) return out;
  if (window->maximized) {
    // Only this key is written for a maximized window; the x, y, rows and cols already in the file
    // stay.
    number("maxed", 1);
    ed().window.maxed = 1;
    return out;
  }
  number("x", window->x);
  number("y", window->y);
  number("rows", window->rows);
  number("cols", window->cols);
  number("maxed", 0);
  position = true;
  return out;
}

// The old file with our keys replaced: other sections, other users' keys
// and lines we do not know stay as they were.
std::string merged_profile(std::string_view old, const std::vector<Entry>& ours) {
  auto ours_has = [&ours](std::string_view key) {
    return std::any_of(ours.begin(), ours.end(), [key](const Entry& e) { return same_key(e.key, key); });
  };
  std::string block;
  for (const Entry& e : ours) block += e.key + "=" + e.value + "\n";
  std::string out;
  bool inSection = false;
  bool written = false;
  for (std::string_view raw : split_lines(old)) {
    std::string_view line = trim(raw);
    if (line.starts_with('[')) {
      // The new block goes at the end of the first matching section, just before the next header.
      // A later section of the same name still loses our keys but gets no second block.
      if (inSection && !written) {
        out += block;
        written = true;
      }
      size_t close = line.find(']');
      inSection = close != std::string_view::npos && same_key(trim(line.substr(1, close - 1)), SECTION);
    } else if (inSection && raw.size() <= LINE_LIMIT) {
      size_t eq = line.find('=');
      // Drops every old line with one of our keys, repeated ones included. A line such as
      // ";text=1" stays, because its key starts with the semicolon.
      if (eq != std::string_view::npos && ours_has(trim(line.substr(0, eq)))) continue;
    }
    out.append(raw);
    out += '\n';
  }
  if (!written) {
    // Reached when our section was the last one, so the block just follows, or when the file has
    // none, so its header is added first.
    if (!inSection) out += "[" + std::string(SECTION) + "]\n";
    out += block;
  }
  return out;
}

}  // namespace

bool has_control_bytes(std::string_view s) {
  // A tab counts as a control byte, while bytes from 0x80 up pass, which lets UTF-8 names through.
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string profile_key(std::string_view key) {
  const char* user = std::getenv("USERNAME");
  if (!user || !*user) return std::string(key);
  std::string prefix;
  // The limit is tested before each character and an escape adds three, so the prefix can reach 66
  // bytes but no more.
  for (const char* p = user; *p && prefix.size() < 64; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Other characters are written as hex escapes, so an equals sign or dot in the user name
    // cannot be taken for the file's own: "a.b" gives the prefix "a%2Eb.".
    if (std::isalnum(c) || c == '_' || c == '-' || c == '@' || c == '+' || c >= 0x80) {
      prefix += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating zero.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      prefix += buf;
    }
  }
  return prefix + "." + std::string(key);
}

std::string profile_path() {
  const std::string& home = ed().startup.homeDir.empty() ? home_directory() : ed().startup.homeDir;
  // An empty path tells the callers there is no place for the file: loading then does nothing and
  // saving reports it.
  if (home.empty()) return {};
  return (home.back() == '/' ? home : home + "/") + std::string(FILE_NAME);
}

void load_settings() {
  const std::string path = profile_path();
  if (path.empty()) return;
  std::string text;
  SmallRead got = read_small_file(path, FILE_LIMIT, text);
  if (got == SmallRead::TooLarge) echo_message("Quern.ini is too large; default settings used.");
  if (got == SmallRead::Error) echo_message("Can't read %s; default settings used.", {path});
  // Without a readable file the loaders still run on an empty list: the other settings keep their
  // values, but the recent files are cleared.
  std::vector<Entry> entries = got == SmallRead::Ok ? section_entries(text) : std::vector<Entry>{};
  load_font(entries);
  load_numbers(entries);
  load_recent(entries);
  // The greeting is for a first start; it counts as seen from now on.
  if (ws().newUser != 2) ws().newUser = 2;
  // A buffer list dialog open when the settings were saved opens again.
  if ((ws().listBottom >> 16) != 0 && ed().fe().has_buffer_list_dialog())
    queue_command(KEXTENDMENU, "win-list-buffers");
}

int save_settings() {
  const std::string path = profile_path();
  if (path.empty()) {
    echo_message("No home directory for the settings.");
    return FALSE;
  }
  std::string old;
  // The file is read again at each save, so that changes made to it since the start are merged and
  // not lost.
  SmallRead got = read_small_file(path, FILE_LIMIT, old);
  if (got == SmallRead::TooLarge || got == SmallRead::Error) {
    // Writing over it would lose what it holds for others.
    echo_message("Can't read %s; settings not saved.", {path});
    return FALSE;
  }
  // The buffer list dialog's rectangle while it is open, else none.
  if (!ed().fe().buffer_list_dialog_rect(ws().listTop, ws().listBottom)) ws().listTop = ws().listBottom = 0;
  WindowGeometry geometry;
  const bool windowed = ed().fe().window_geometry(geometry);
  bool position = false;
  // A front end without window geometry passes null, which leaves the window keys out.
  std::vector<Entry> ours = settings_to_write(windowed ? &geometry : nullptr, position);
  SafeWriter out;
  // The order matters: commit is reached only after open and write have both succeeded.
  if (!out.open(path) || !out.write(merged_profile(old, ours)) || !out.commit()) return FALSE;
  // The place in memory follows the file only once it has been written; a failed save leaves these
  // fields alone.
  if (position) {
    WindowSettings& s = ws();
    s.x = geometry.x;
    s.y = geometry.y;
    s.rows = geometry.rows;
    s.cols = geometry.cols;
    s.maxed = 0;
  }
  message_box(position ? "Settings and Window Position Saved." : "Settings Saved.", false);
  return TRUE;
}

}  // namespace quern
